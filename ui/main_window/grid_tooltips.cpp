/*
 * Builds the hover texts for the grid and the stash list from a StashView, which only refers to
 * the open stash and so must not outlive it. The cell and border texts differ in the records the
 * layout hands over and in the heading; one shared builder turns either set into lines. Names and
 * footprints both come from the entry the layout matched to a record, so a record index must fit
 * Items and Layout alike.
 */
#include "ui/main_window/grid_tooltips.h"

#include <QStringList>

#include "core/import/import_plan.h"
#include "ui/main_window/list_columns.h"

namespace ui {
namespace {

// The footprint a record is drawn with: its entry's code, else one cell.
QString FootprintText(const StashView& view, std::size_t record) {
    const std::optional<std::size_t> entry = view.Layout.EntryOf(record);
    if (!entry) return QStringLiteral("1X1");
    const std::string_view size = view.Entries[*entry].Size;
    // Parsing only tests the code; what is shown is the entry's own spelling.
    if (core::ParseSizeCode(size)) return QString::fromUtf8(size.data(), static_cast<qsizetype>(size.size()));
    return QStringLiteral("1X1");
}

QString RecordLine(const StashView& view, std::size_t record) {
    const core::StashItem& item = view.Items[record];
    return QStringLiteral("%1 (%2, %3) %4").arg(RecordName(view, record)).arg(item.X).arg(item.Y).arg(FootprintText(view, record));
}

template <typename Records>
QString ListOf(const StashView& view, const Records& records, const QString& heading) {
    // Returning before the heading is added keeps an empty set from showing a heading alone.
    if (records.empty()) return {};
    QStringList lines;
    if (!heading.isEmpty()) lines << heading;
    std::size_t shown = 0;
    for (const auto record : records) {
        // Compares the count before this record: of 12 records ten get a line, and the eleventh
        // pass adds "…等12件", the total rather than the two left out.
        if (shown++ == kMaxNamesInToolTip) {
            lines << QStringLiteral("…等%1件").arg(records.size());
            break;
        }
        lines << RecordLine(view, record);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString RecordName(const StashView& view, std::size_t record) {
    const std::optional<std::size_t> entry = view.Layout.EntryOf(record);
    if (!entry) return QStringLiteral("未知物品");
    const std::string_view name = view.Entries[*entry].Name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString CellToolTip(const StashView& view, int x, int y) {
    const std::vector<std::uint32_t> records = view.Layout.CoveringAt(x, y);
    return ListOf(view, records, records.size() >= 2 ? QStringLiteral("重叠") : QString());
}

QString BorderToolTip(const StashView& view) {
    return ListOf(view, view.Layout.OffGridRecords(), QStringLiteral("网格以外："));
}

QString RowToolTip(const StashView& view, std::size_t record) {
    return RecordName(view, record) + QLatin1Char('\n') +
           StashColumns::ShownHex(core::ItemBytes(view.Bytes, view.Items[record]));
}

}  // namespace ui
