/*
 * Translates between the selected row and the four text fields of the details window, in both
 * directions. PrefillDetails and DetailsSizeEntries supply what the window starts with, and
 * BuildNewEntry turns the edited fields back into a database row.
 */
#include "ui/details_window/details_logic.h"

#include <array>
#include <string_view>

#include "core/import/import_plan.h"
#include "core/stash/stash_file.h"

namespace ui {
namespace {

const QString kStashFootprint = QStringLiteral("1X1");  // the stash list carries no footprint

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

DetailsFields PrefillDetails(const SelectedItem& item) {
    // The initialisers are positional: name, size, description, data.
    if (item.page == Page::Stash) return DetailsFields{{}, kStashFootprint, {}, item.stashItemHex};
    const core::DatabaseEntry& entry = item.entry;
    return DetailsFields{FromUtf8(entry.Name), FromUtf8(entry.Size), FromUtf8(entry.Description), FromUtf8(entry.Data)};
}

QStringList DetailsSizeEntries(const QString& shownSize) {
    QStringList entries;
    for (const std::string_view code : core::kSizeCodes) entries << QString::fromUtf8(code.data(), code.size());
    // Only a code not yet in the list is added, so "1X1" is not listed twice.
    if (!entries.contains(shownSize)) entries << shownSize;
    return entries;
}

core::DatabaseEntry BuildNewEntry(Page page, const DetailsFields& fields) {
    std::string data = fields.data.toStdString();
    // The template is made here and not when prefilling, so edits to the shown data count.
    if (page == Page::Stash) data = core::MakeItemTemplate(data);
    return core::DatabaseEntry{fields.name.toStdString(), fields.size.toStdString(),
                               fields.description.toStdString(), std::move(data)};
}

}  // namespace ui
