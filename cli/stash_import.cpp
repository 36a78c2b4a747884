// qx7-stash import: copies of one record into the stash, planned and written as the import
// window does, or only shown with --dry-run; with --free only into the planned places that no
// record covers.
#include <algorithm>
#include <optional>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/size_code.h"
#include "cli/stash_changes.h"
#include "core/grid/free_cells.h"
#include "core/grid/grid_layout.h"
#include "core/import/import_plan.h"
#include "core/import/import_writer.h"
#include "document/messages.h"

namespace cli {
namespace {

namespace messages = document::messages;

// What ReadRequest has checked: once it is returned, the start lies in the import area and Count
// is between 0 and the capacity from that start.
struct ImportRequest {
    std::string RecordText;
    core::Footprint Size{};
    int StartX = 0;
    int StartY = 0;
    int Count = 0;
};

// Empty text is not a number here, although all_of alone would say yes to it.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "X,Y", each a whole number from 0 to 9.
std::optional<core::Cell> ParseCell(std::string_view text) {
    // The split is at the first comma: "3,7" gives x 3 and y 7, and in "3,7,1" the second part is
    // "7,1", to be judged by ParseCount as a whole.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<int> x = core::ParseCount(text.substr(0, comma));
    const std::optional<int> y = core::ParseCount(text.substr(comma + 1));
    if (!x || !y || *x >= core::kImportAreaSize || *y >= core::kImportAreaSize) return std::nullopt;
    return core::Cell{*x, *y};
}

// The pointer leads into the vector passed in, so it holds only while that vector lives unchanged.
// When several entries share the name, the first is taken.
const core::DatabaseEntry* FindEntry(const std::vector<core::DatabaseEntry>& entries, const std::string& name) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.Name == name; });
    return found == entries.end() ? nullptr : &*found;
}

// The import the command line asks for, or the exit code after its message. The database is
// opened when --entry names one of its entries, and kept for the dry run's names.
std::optional<ImportRequest> ReadRequest(const Invocation& invocation, const Context& context, Streams& streams,
                                         std::unique_ptr<document::ItemDatabase>& database, ExitCode& failure) {
    // Returning nullopt lets each check below leave in one statement: the message is written,
    // failure gets the code, and the caller gets no request.
    const auto fail = [&](ExitCode code, const QString& message) {
        failure = Fail(streams, code, message);
        return std::nullopt;
    };
    const std::string* data = invocation.Value("--data");
    const std::string* entryName = invocation.Value("--entry");
    // The two tests are equal when both options are given and when neither is; both cases are a
    // usage error.
    if ((data == nullptr) == (entryName == nullptr)) {
        return fail(ExitCode::Usage, QStringLiteral("请给出“--data”或“--entry”中的一个。"));
    }
    ImportRequest request;
    std::optional<std::string> sizeText;
    if (const std::string* size = invocation.Value("--size")) sizeText = *size;
    if (entryName) {
        database = OpenDatabase(invocation, context, streams, false);
        if (!database) {
            failure = ExitCode::FileError;
            return std::nullopt;
        }
        // Entries are a local copy of the list for this block, so what the request needs from the
        // entry is copied into it before the block ends.
        const std::vector<core::DatabaseEntry> entries = database->Entries();
        const core::DatabaseEntry* entry = FindEntry(entries, *entryName);
        if (!entry) {
            return fail(ExitCode::Refused,
                        QStringLiteral("物品数据库中没有名为“%1”的条目。").arg(QString::fromStdString(*entryName)));
        }
        request.RecordText = entry->Data;
        // A --size on the command line wins over the entry's own size, which is then not even
        // parsed. That lets an entry with an unusable size be imported all the same.
        if (!sizeText) {
            const std::optional<core::Footprint> size = core::ParseSizeCode(entry->Size);
            if (!size) {
                return fail(ExitCode::Refused, QStringLiteral("条目“%1”的占位大小“%2”不是%3之一，请用“--size”指定。")
                                                   .arg(QString::fromStdString(*entryName),
                                                        QString::fromStdString(entry->Size), SizeCodeList()));
            }
            request.Size = *size;
        }
    } else {
        request.RecordText = *data;
    }
    // Typed text is normalised before it is parsed, while an entry's stored size above is parsed
    // as it stands. With --data there is no entry to take a size from, so --size is required.
    if (sizeText) {
        const std::optional<core::Footprint> size = core::ParseSizeCode(NormaliseSizeCode(*sizeText));
        if (!size) return fail(ExitCode::Usage, QStringLiteral("“--size”应为%1之一。").arg(SizeCodeList()));
        request.Size = *size;
    } else if (!entryName) {
        return fail(ExitCode::Usage, QStringLiteral("缺少选项“--size”。"));
    }

    const std::string* at = invocation.Value("--at");
    if (!at) return fail(ExitCode::Usage, QStringLiteral("缺少选项“--at”。"));
    const std::optional<core::Cell> start = ParseCell(*at);
    if (!start) return fail(ExitCode::Usage, QStringLiteral("“--at”应为X,Y，X和Y为0到9的整数。"));
    request.StartX = start->X;
    request.StartY = start->Y;

    // The capacity depends on the size and the start, so both must be settled first. Without
    // --count the request is for as many copies as the area holds from that start.
    const int maxCount = core::ComputeCapacity(request.Size, request.StartX, request.StartY).MaxCount;
    request.Count = maxCount;
    if (const std::string* count = invocation.Value("--count")) {
        // A negative whole number is a count, just one outside 0 to the maximum.
        const bool negative = count->size() > 1 && count->front() == '-' && AllDigits(std::string_view(*count).substr(1));
        // Text that is no whole number is a usage error, while a number out of range is refused
        // below. So "abc" and a lone "-" end here, but "-5" goes on.
        if (!negative && !AllDigits(*count)) return fail(ExitCode::Usage, QStringLiteral("“--count”应为整数。"));
        const std::optional<int> asked = negative ? std::nullopt : core::ParseCount(*count);  // nothing above 32767
        // An empty asked stands for a negative number or one too large for ParseCount: "-5" and
        // "40000" are both refused like a count above the maximum. 0 passes.
        if (!asked || *asked > maxCount) {
            return fail(ExitCode::Refused, QStringLiteral("导入数量%1超出了从(%2, %3)起能放下的数量%4，未导入。")
                                               .arg(QString::fromStdString(*count))
                                               .arg(request.StartX)
                                               .arg(request.StartY)
                                               .arg(maxCount));
        }
        request.Count = *asked;
    }
    return request;
}

// An odd length has its text here; other refusals take theirs from the shared messages. A refusal
// without a text still gets the closing line that the file is unchanged.
ExitCode RefuseImport(Streams& streams, core::ImportRefusal refusal) {
    const QString why = refusal == core::ImportRefusal::OddLength
                            ? QStringLiteral("导入数据的字符数是奇数，不是完整的字节。")
                            : messages::RefusalMessage(refusal).value_or(QString());
    return Fail(streams, ExitCode::Refused, why + QStringLiteral("\n未导入，文件保持不变。"));
}

// The cells, then every cell of their footprints that lies on an existing record's footprint.
void PrintPlan(const ImportRequest& request, const std::vector<core::Cell>& cells, const core::GridLayout& layout,
               const core::StashSnapshot& stash, const core::EntryTable& entries, std::string& out) {
    for (const core::Cell& cell : cells) {
        out += "copy\t";
        AppendNumber(out, cell.X);
        out += '\t';
        AppendNumber(out, cell.Y);
        out += '\n';
    }
    for (const core::Cell& cell : cells) {
        // The footprint runs right and down from the cell: a copy 2 wide and 3 high at (4,1) looks
        // at x 4 to 5 and y 1 to 3, six cells.
        for (int y = cell.Y; y < cell.Y + request.Size.ItemH; ++y) {
            for (int x = cell.X; x < cell.X + request.Size.ItemW; ++x) {
                // A cell under two records gives two lines, told apart by the record's offset.
                // Only records already in the stash are in the layout, so the copies are not
                // compared with each other.
                for (const std::uint32_t record : layout.CoveringAt(x, y)) {
                    out += "overlap\t";
                    AppendNumber(out, x);
                    out += '\t';
                    AppendNumber(out, y);
                    out += '\t';
                    AppendNumber(out, static_cast<std::int64_t>(stash.Scan.Items[record].Offset));
                    out += '\t';
                    // A record that no entry names keeps its tab and ends with an empty field.
                    if (const std::optional<std::size_t> entry = layout.EntryOf(record)) out += entries[*entry].Name;
                    out += '\n';
                }
            }
        }
    }
}

// What an import into free cells only did, or would do: how many of the copies asked for fit.
QString FreeReport(bool dryRun, std::size_t placed, int asked) {
    const QString done = dryRun ? QStringLiteral("将导入%1件").arg(placed) : QStringLiteral("已导入%1件").arg(placed);
    // With 5 asked for and 3 placed, the second sentence reports the other 2. The number is filled
    // into that sentence before it is joined to the first one, which already has its own.
    if (static_cast<int>(placed) == asked) return done + QStringLiteral("。");
    return done + (dryRun ? QStringLiteral("，%1件因无空位不能导入。") : QStringLiteral("，%1件因无空位未导入。"))
                      .arg(static_cast<qsizetype>(asked) - static_cast<qsizetype>(placed));
}

// --free: the first Count of the planned places whose whole footprint no record covers, written
// as one import; refused when not one copy fits.
ExitCode ImportIntoFreeCells(const Invocation& invocation, const ImportRequest& request, const core::GridLayout& layout,
                             const core::EntryTable& entries, document::StashDocument& stash, Streams& streams) {
    std::vector<core::Cell> cells = core::FreePlaces(layout, request.Size, request.StartX, request.StartY);
    // FreePlaces knows nothing of the count, so the list is cut here: 7 places and a count of 4
    // leave the first 4, while 3 places stay 3 and the report names the shortfall. A count of 0
    // empties the list.
    if (cells.size() > static_cast<std::size_t>(request.Count)) cells.resize(static_cast<std::size_t>(request.Count));
    const bool dryRun = invocation.Flags.contains("--dry-run");
    const core::SnapshotPtr snapshot = stash.Snapshot();
    // The record text is judged before the room, as the import window judges it; a write makes
    // every check itself.
    if (dryRun || cells.empty()) {
        // Built for its refusal alone; the result is dropped. It runs for an empty list too, so
        // that bad record text is reported as such and not as a lack of room.
        const core::ImportRefusal refusal =
            core::BuildImportAt(snapshot->Bytes, request.RecordText, request.Size, cells).Refusal;
        if (refusal != core::ImportRefusal::None) return RefuseImport(streams, refusal);
    }
    // The list is empty either because 0 copies were asked for or because no place was free; the
    // count tells which message fits.
    if (cells.empty()) {
        return Fail(streams, ExitCode::Refused,
                    request.Count == 0 ? QStringLiteral("导入数量为0，未导入，文件保持不变。")
                                       : QStringLiteral("从(%1, %2)起没有能放下该物品的空位，未导入，文件保持不变。")
                                             .arg(request.StartX)
                                             .arg(request.StartY));
    }
    if (dryRun) {
        PrintPlan(request, cells, layout, *snapshot, entries, streams.Out);
        // Fail is used here to write the report beside the plan, with Ok as the exit code.
        // Standard output thus keeps nothing but the lines of the plan.
        return Fail(streams, ExitCode::Ok, FreeReport(true, cells.size(), request.Count));
    }
    const document::ImportOutcome outcome = stash.ImportAt(request.RecordText, request.Size, cells);
    // A refusal is handled before Commit is looked at, and the count of imported copies is
    // reported only once the commit has succeeded.
    if (outcome.Refusal != core::ImportRefusal::None) return RefuseImport(streams, outcome.Refusal);
    const ExitCode written = ReportCommit(streams, messages::kImportAction, stash.Path(), outcome.Commit);
    if (written != ExitCode::Ok) return written;
    return Fail(streams, ExitCode::Ok, FreeReport(false, cells.size(), request.Count));
}

}  // namespace

// The request is read in full before the stash is opened, so a mistake on the command line never
// touches the stash or its history. After that there are three ways on: --free, with or without
// --dry-run, goes to ImportIntoFreeCells; --dry-run alone prints the plan; neither writes the
// copies at the planned places.
ExitCode ImportIntoStash(const Invocation& invocation, const Context& context, Streams& streams) {
    std::unique_ptr<document::ItemDatabase> database;
    ExitCode failure = ExitCode::Ok;
    const std::optional<ImportRequest> request = ReadRequest(invocation, context, streams, database, failure);
    if (!request) return failure;

    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    const core::SnapshotPtr snapshot = stash->Snapshot();
    // Both the plan and the write rest on the scanned records, so a file that did not scan as
    // Loaded is refused before either.
    if (snapshot->Scan.Outcome != core::ScanOutcome::Loaded) {
        return RefuseUnloadable(streams, messages::kImportAction, stash->Path());
    }

    const bool free = invocation.Flags.contains("--free");
    // The import is built in memory just to learn whether it would be refused, so that a dry run
    // fails where the real one would. With --free the cells are not known yet, and
    // ImportIntoFreeCells makes this check itself.
    if (invocation.Flags.contains("--dry-run") && !free) {
        const core::ImportResult built = core::BuildImport(snapshot->Bytes, request->RecordText, request->Size,
                                                           request->StartX, request->StartY, request->Count);
        if (built.Refusal != core::ImportRefusal::None) return RefuseImport(streams, built.Refusal);
    }
    if (invocation.Flags.contains("--dry-run") || free) {
        // The names of the records the copies would lie on, or the cells they take.
        if (!database) database = OpenDatabase(invocation, context, streams, false);
        // ReadRequest leaves the database open only for --entry, so with --data it is opened just
        // above, and may fail here for the first time.
        if (!database) return ExitCode::FileError;
        const core::EntryTable entries = database->Table();
        const core::GridLayout layout = LayoutOf(*snapshot, entries);
        // Past this line only the dry run without --free is left.
        if (free) return ImportIntoFreeCells(invocation, *request, layout, entries, *stash, streams);
        // The same size, start and count as BuildImport was given above, so the printed cells
        // belong to the import it accepted.
        const std::vector<core::Cell> cells = core::PlaceCopies(request->Size, request->StartX, request->StartY, request->Count);
        PrintPlan(*request, cells, layout, *snapshot, entries, streams.Out);
        return ExitCode::Ok;
    }

    // The plain import needs neither database nor layout: overlaps with existing records are shown
    // by a dry run but not looked for here.
    const document::ImportOutcome outcome = stash->Import(request->RecordText, request->Size, request->StartX,
                                                          request->StartY, request->Count);
    if (outcome.Refusal != core::ImportRefusal::None) return RefuseImport(streams, outcome.Refusal);
    return ReportCommit(streams, messages::kImportAction, stash->Path(), outcome.Commit);
}

}  // namespace cli
