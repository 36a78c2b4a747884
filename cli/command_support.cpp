/*
 * Turns command-line operands into absolute paths, opens the stash or the item database for a
 * command, and words failures for standard error. The openers return null only after appending
 * their message, so a caller just picks its exit code and must not report the failure again.
 * OpenDatabaseEntries builds on OpenDatabase and adds the checks on what the opening found;
 * DatabaseSaved later turns the result of a save into messages and an exit code. Text gathers in
 * the caller's Streams in the order of the calls, nothing being printed from here.
 */
#include "cli/command_support.h"

#include <QDir>
#include <QFileInfo>

#include "core/database/database_file.h"
#include "core/files/qt_path.h"
#include "core/identify/template_index.h"
#include "document/messages.h"

namespace cli {

namespace fs = std::filesystem;
namespace messages = document::messages;

// Absolute, as the tool's own command line makes it: messages name the file fully.
fs::path PathOf(const std::string& argument) {
    // A relative argument is resolved against the current directory. absoluteFilePath does not
    // need the file to exist, whereas canonicalFilePath would give an empty string for a missing
    // one and leave the message without a name.
    return core::files::ToPath(QFileInfo(QString::fromStdString(argument)).absoluteFilePath());
}

// For messages only: on Windows the slashes become backslashes.
QString Shown(const fs::path& path) { return QDir::toNativeSeparators(core::files::ToQString(path)); }

// The code is handed back untouched and has no effect on the text. A caller can therefore report
// and return in one statement, or pass Ok and drop the result to leave a mere note.
ExitCode Fail(Streams& streams, ExitCode code, const QString& message) {
    streams.Err += message.toStdString();
    streams.Err += '\n';
    return code;
}

// Only CountMismatch uses the two counts: a header count of 5 with 3 records found reads
// 文件头记录有5件物品，实际找到3件. Loaded breaks out of the switch and gives an empty string. There is no
// default case, so a compiler can warn when a new outcome is left out.
QString WhyNotLoaded(core::ScanOutcome outcome, int headerCount, std::uint64_t foundCount, const fs::path& path) {
    const QString file = Shown(path);
    switch (outcome) {
        case core::ScanOutcome::Loaded: break;
        case core::ScanOutcome::BadMark:
            return QStringLiteral("格式错误：%1\n文件头不是“JM”，这不是共享仓库文件。").arg(file);
        case core::ScanOutcome::BadFirstRecord:
            return QStringLiteral("格式错误：%1\n文件头之后不是一件物品的开头。").arg(file);
        case core::ScanOutcome::CountMismatch:
            return QStringLiteral("格式错误：%1\n文件头记录有%2件物品，实际找到%3件。")
                .arg(file)
                .arg(headerCount)
                .arg(static_cast<qulonglong>(foundCount));
    }
    return {};
}

namespace {

// The database the history's summaries name records by (--db's or the data folder's), read as
// it is, quietly: without one that reads, every record is unknown and the command goes on.
void NameRecords(document::StashDocument& stash, const Invocation& invocation, const Context& context) {
    const std::string* given = invocation.Value("--db");
    const core::DatabaseLoad load = core::LoadDatabase(given ? PathOf(*given) : core::DatabasePath(context.DataFolder));
    if (load.Problem != core::DatabaseLoadProblem::None || load.Document.Entries.empty()) return;
    core::EntryTable table(load.Document.Entries);
    // Build reads the table, so the index has to be made before the table is moved into the stash
    // on the next line.
    core::TemplateIndex index = core::TemplateIndex::Build(table);
    stash.SetNaming(std::move(table), std::move(index));
}

// Why the file --db names cannot be the database: nothing there, or something that is no regular
// file (a folder, a pipe, a device), which is never opened; nothing when it is a file.
std::optional<QString> WhyNoDatabaseFile(const fs::path& path) {
    if (core::files::FileExists(path)) return std::nullopt;
    // The error_code overload reports a failed query through its result and does not throw. status
    // follows symbolic links, so a link to nothing counts as not found; file_type::none stands for
    // a query that failed.
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::none) {
        return QStringLiteral("找不到物品数据库文件：%1").arg(Shown(path));
    }
    // No read has taken place, so the error is built by hand to get its wording from
    // messages::Reason, as the read failures in OpenDatabase do.
    const core::files::FileError notAFile{core::files::FileErrorKind::NotAFile, {}, core::files::FileErrorCause::NotAFile};
    return QStringLiteral("无法读取物品数据库：%1\n%2").arg(Shown(path), messages::Reason(notAFile));
}

}  // namespace

std::unique_ptr<document::StashDocument> OpenStash(const Invocation& invocation, const Context& context,
                                                   Streams& streams) {
    // at(0) throws when there is no operand, so the operand count must have been checked before
    // this is called.
    const fs::path path = PathOf(invocation.Operands.at(0));
    auto stash = std::make_unique<document::StashDocument>(context.DataFolder);
    NameRecords(*stash, invocation, context);  // before the open, which may record an outside step
    if (const core::files::FileError error = stash->Open(path)) {
        Fail(streams, ExitCode::FileError, messages::CannotReadStash(Shown(path), error));
        return nullptr;
    }
    // A history set aside is a note, not a failure: the stash is still returned. The scan's
    // outcome is not looked at here, so a caller that needs loaded records must check it.
    if (!stash->HistorySetAside().empty()) {
        streams.Err += messages::HistorySetAside(QString::fromStdString(stash->HistorySetAside())).toStdString() + "\n";
    }
    return stash;
}

std::unique_ptr<document::ItemDatabase> OpenDatabase(const Invocation& invocation, const Context& context,
                                                     Streams& streams, bool forWriting) {
    std::unique_ptr<document::ItemDatabase> database;
    if (const std::string* given = invocation.Value("--db")) {
        const fs::path path = PathOf(*given);
        // Checked before an ItemDatabase is made for the path, so a mistyped --db ends in a
        // message with nothing opened.
        if (const std::optional<QString> why = WhyNoDatabaseFile(path)) {
            Fail(streams, ExitCode::FileError, *why);
            return nullptr;
        }
        database = std::make_unique<document::ItemDatabase>(document::ItemDatabase::File{path});
    } else {
        database = std::make_unique<document::ItemDatabase>(context.DataFolder);
    }
    // A file with LF line ends is read line by line, as the user would see it in an editor;
    // a save then writes CR LF, the file's own line end.
    using Use = document::ItemDatabase::Use;
    const document::DatabaseOpening opening = database->Open([] { return true; }, forWriting ? Use::Editing : Use::Reading);
    const QString path = Shown(database->Path());
    if (opening.CannotCreate) {
        Fail(streams, ExitCode::FileError,
             QStringLiteral("无法创建物品数据库：%1\n%2").arg(path, messages::Reason(opening.CannotCreate)));
        return nullptr;
    }
    if (opening.CannotRead) {
        Fail(streams, ExitCode::FileError,
             QStringLiteral("无法读取物品数据库：%1\n%2").arg(path, messages::Reason(opening.CannotRead)));
        return nullptr;
    }
    // A file that can be read but not written stops only the commands that save; db list, db
    // export and the dry runs pass forWriting as false and go on.
    if (forWriting && opening.CannotWrite) {
        Fail(streams, ExitCode::FileError, messages::CannotSaveDatabase(path, opening.CannotWrite));
        return nullptr;
    }
    return database;
}

std::unique_ptr<document::ItemDatabase> OpenDatabaseEntries(const Invocation& invocation, const Context& context,
                                                            Streams& streams, bool forWriting) {
    auto database = OpenDatabase(invocation, context, streams, forWriting);
    if (!database) return nullptr;
    const QString path = Shown(database->Path());
    const QString interrupted = messages::InterruptedDatabaseSave(path, database->Opened().Recovery);
    // The interrupted save is only a note, so Fail's result is dropped and the opening goes on. It
    // comes before the NotText check, so both messages can appear.
    if (!interrupted.isEmpty()) Fail(streams, ExitCode::Ok, interrupted);
    if (database->Opened().NotText) {
        Fail(streams, ExitCode::FileError, messages::DatabaseNotText(path));
        return nullptr;
    }
    return database;
}

ExitCode DatabaseSaved(Streams& streams, const document::ItemDatabase& database, const document::SaveError& error) {
    const QString path = Shown(database.Path());
    // Looked at before the error itself, because a save that succeeded can still have missed the
    // history; the command then prints the note and ends with Ok.
    if (const QString missed = messages::DatabaseHistoryNotRecorded(path, error); !missed.isEmpty()) {
        Fail(streams, ExitCode::Ok, missed);
    }
    if (!error) return ExitCode::Ok;
    // NotSynced means the change is in the file, so it gets exit status 5; every other problem
    // gives 1.
    const ExitCode code = error.Problem == document::SaveProblem::NotSynced ? ExitCode::NotDurable : ExitCode::FileError;
    return Fail(streams, code, messages::CannotSaveDatabase(path, error, messages::UnsavedChange::Dropped));
}

core::GridLayout LayoutOf(const core::StashSnapshot& stash, const core::EntryTable& entries) {
    // The index and the layout must be given the same entries, so that what the one finds is what
    // the other reads. The index is built anew on each call, a cost to keep in mind before calling
    // this in a loop.
    return core::GridLayout::Build(stash.Bytes, stash.Scan.Items, core::TemplateIndex::Build(entries), entries);
}

}  // namespace cli
