// qx7-stash db list, db add, db edit: the item database, read as the tool reads it and extended through
// its merging save, so that nothing another program wrote meanwhile is lost.
#include <algorithm>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/entry_text.h"
#include "cli/json_text.h"
#include "cli/size_code.h"
#include "core/import/import_plan.h"
#include "core/stash/stash_file.h"
#include "document/messages.h"

namespace cli {
namespace {

namespace messages = document::messages;

// Why the entry cannot go into the database; nothing when it can.
std::optional<QString> Unstorable(const core::DatabaseEntry& entry) {
    // Checks the fields' text, then the size code, then the data, and reports only the first
    // reason found. The size is tested as it stands, so a caller that accepts loosely written
    // codes has to normalise them first.
    if (auto why = messages::UnstorableFieldMessage(entry, messages::LineBreaks::AnyCrOrLf)) return why;
    if (!core::ParseSizeCode(entry.Size)) {
        return QStringLiteral("占位大小“%1”不是%2之一。").arg(QString::fromStdString(entry.Size), SizeCodeList());
    }
    // Two digits make one byte: 10A0 is two bytes, while 10A has a digit left over and is refused.
    if (!core::DecodeHex(entry.Data)) {
        return QStringLiteral("数据应为偶数个十六进制数字（0-9、A-F），两个数字一个字节。");
    }
    return std::nullopt;
}

}  // namespace

ExitCode ListDatabase(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto database = OpenDatabaseEntries(invocation, context, streams, false);
    if (!database) return ExitCode::FileError;
    const std::vector<core::DatabaseEntry> entries = database->Entries();
    std::string& out = streams.Out;
    // Two entries come out as a bracket, each object on its own line with a comma between them,
    // and a closing bracket on a last line; an empty database gives [] on a single line.
    if (invocation.Flags.contains("--json")) {
        out += '[';
        for (std::size_t i = 0; i < entries.size(); ++i) {
            out += i == 0 ? "\n" : ",\n";
            AppendJsonEntry(out, ViewOf(entries[i]));
        }
        out += entries.empty() ? "]\n" : "\n]\n";
        return ExitCode::Ok;
    }
    for (const core::DatabaseEntry& entry : entries) AppendEntryLine(out, ViewOf(entry));
    return ExitCode::Ok;
}

ExitCode AddToDatabase(const Invocation& invocation, const Context& context, Streams& streams) {
    // This loop is what allows the three values to be dereferenced below without a test. Only
    // --description may be absent, and it then becomes an empty field.
    for (const char* option : {"--name", "--size", "--data"}) {
        if (!invocation.Value(option)) return Fail(streams, ExitCode::Usage, QStringLiteral("缺少选项“%1”。").arg(option));
    }
    const std::string* description = invocation.Value("--description");
    const core::DatabaseEntry entry{*invocation.Value("--name"), NormaliseSizeCode(*invocation.Value("--size")),
                                    description ? *description : std::string(), *invocation.Value("--data")};
    // Tested before the database is opened, so a refused entry causes no file access at all.
    if (const std::optional<QString> why = Unstorable(entry)) {
        return Fail(streams, ExitCode::Refused, *why + QStringLiteral("\n未保存，数据库文件保持不变。"));
    }
    const auto database = OpenDatabaseEntries(invocation, context, streams, true);
    if (!database) return ExitCode::FileError;
    return DatabaseSaved(streams, *database, database->Add(entry));
}

ExitCode EditDatabaseEntry(const Invocation& invocation, const Context& context, Streams& streams) {
    const std::string* name = invocation.Value("--name");
    if (!name) return Fail(streams, ExitCode::Usage, QStringLiteral("缺少选项“--name”。"));
    const auto database = OpenDatabaseEntries(invocation, context, streams, true);
    if (!database) return ExitCode::FileError;
    const std::vector<core::DatabaseEntry> entries = database->Entries();
    // The name must match exactly, and the first entry bearing it is taken; later entries of the
    // same name cannot be reached by this command.
    const auto found = std::ranges::find(entries, *name, &core::DatabaseEntry::Name);
    if (found == entries.end()) {
        return Fail(streams, ExitCode::Refused,
                    QStringLiteral("数据库中没有名为“%1”的条目。").arg(QString::fromStdString(*name)));
    }
    // Refers into the local entries, which must therefore stay unchanged until Replace has been
    // given both versions.
    const core::DatabaseEntry& before = *found;
    core::DatabaseEntry after = before;
    // An option that was not given leaves its field alone, while one given with an empty value
    // overwrites it.
    const auto take = [&](const char* option, std::string& field) {
        if (const std::string* value = invocation.Value(option)) field = *value;
    };
    take("--new-name", after.Name);
    take("--size", after.Size);
    take("--description", after.Description);
    take("--data", after.Data);
    // Only a size from the command line is normalised. Rewriting the stored one could make the
    // entry differ from before and cause a save nobody asked for.
    if (invocation.Value("--size")) after.Size = NormaliseSizeCode(after.Size);
    // The whole entry is checked, not just the changed fields: if its stored size or data is
    // unacceptable, the same command has to replace that too.
    if (const std::optional<QString> why = Unstorable(after)) {
        return Fail(streams, ExitCode::Refused, *why + QStringLiteral("\n未保存，数据库文件保持不变。"));
    }
    // When the options change nothing, no save and no history step are made, yet the entry is
    // still printed and the command ends with Ok.
    if (after != before) {
        const document::ReplaceOutcome outcome =
            database->Replace(static_cast<int>(found - entries.begin()), before, after);
        // NotDurable returns here as well, so the entry's line is left out of the output although
        // the change was written.
        if (const ExitCode saved = DatabaseSaved(streams, *database, outcome.Error); saved != ExitCode::Ok) return saved;
        if (outcome.AppendedInstead) streams.Err += (messages::kEditAppendedInstead + u'\n').toStdString();
    }
    AppendEntryLine(streams.Out, ViewOf(after));
    return ExitCode::Ok;
}

}  // namespace cli
