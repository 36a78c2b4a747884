/*
 * Decides which footprint and record text an import starts from, and translates the result of a
 * finished import into a message and a choice between closing the window and keeping it open.
 * Nothing here touches widgets or files, so the window only has to show what it gets back.
 */
#include "ui/import_window/import_logic.h"

#include <algorithm>

#include "core/import/import_plan.h"
#include "core/stash/stash_file.h"
#include "ui/common/messages.h"

namespace ui {
namespace {

const QString kFirstFootprint = QStringLiteral("1X1");

}  // namespace

ImportPrefill PrefillImport(const SelectedItem& item) {
    if (item.page == Page::Stash) {
        const std::string itemTemplate = core::MakeItemTemplate(item.stashItemHex.toStdString());
        // The size is tested by parsing it, so an empty or unknown one falls back to
        // kFirstFootprint.
        const bool named = core::ParseSizeCode(item.stashItemSize.toStdString()).has_value();
        return ImportPrefill{named ? item.stashItemSize : kFirstFootprint, QString::fromStdString(itemTemplate)};
    }
    const bool knownSize = core::ParseSizeCode(item.entry.Size).has_value();
    return ImportPrefill{knownSize ? QString::fromStdString(item.entry.Size) : kFirstFootprint,
                         QString::fromStdString(item.entry.Data)};
}

ConfirmOutcome DescribeConfirm(const core::ApplyImportResult& result, const QString& stashPath, int asked) {
    // The order of the tests decides which message wins when several members of result are set. A
    // missing file has its own short text and so comes before the general error branch.
    if (result.Error.Kind == core::files::FileErrorKind::NotFound) {
        return ConfirmOutcome{false, messages::kFileMissing, messages::kNoTitle};
    }
    if (result.ChangedOnDisk) return ConfirmOutcome{false, messages::kChangedOutside, messages::kOpenTitle};
    if (!result.Told.empty()) return ConfirmOutcome{false, QString::fromStdString(result.Told), messages::kNoTitle};
    if (result.Error) {
        return ConfirmOutcome{
            false, QStringLiteral("无法导入到共享仓库：%1\n%2\n文件保持不变。").arg(stashPath, messages::Reason(result.Error)),
            messages::kNoTitle};
    }
    if (result.Refusal != core::ImportRefusal::None) {
        const std::optional<QString> why = RefusalMessage(result.Refusal);
        // A refusal without a text keeps the window open and shows nothing.
        if (!why) return ConfirmOutcome{false, std::nullopt, messages::kNoTitle};
        return ConfirmOutcome{false, *why + QStringLiteral("\n未导入，文件保持不变。"), messages::kNoTitle};
    }
    if (result.NotPlaced > 0) {
        // Into free places only, and fewer were free than asked: what was imported is told; with
        // none, nothing was written and the window stays for another choice.
        const int placed = std::max(asked - result.NotPlaced, 0);
        // With 5 asked and 2 not placed, 3 went in: the window closes after telling so. With 3
        // asked and 3 not placed, placed is 0 and the window stays. The lower bound of 0 also
        // covers an asked of -1, which the window passes for an unreadable count.
        return ConfirmOutcome{placed > 0, QStringLiteral("已导入%1件，%2件因无空位未导入").arg(placed).arg(result.NotPlaced),
                              messages::kNoTitle};
    }
    return ConfirmOutcome{true, std::nullopt, messages::kNoTitle};
}

}  // namespace ui
