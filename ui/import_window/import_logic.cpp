#include "ui/import_window/import_logic.h"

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
        return ImportPrefill{kFirstFootprint, QString::fromStdString(itemTemplate)};
    }
    const bool knownSize = core::ParseSizeCode(item.entry.Size).has_value();
    return ImportPrefill{knownSize ? QString::fromStdString(item.entry.Size) : kFirstFootprint,
                         QString::fromStdString(item.entry.Data)};
}

std::optional<QString> RefusalMessage(core::ImportRefusal refusal) {
    using core::ImportRefusal;
    switch (refusal) {
        case ImportRefusal::None:
        case ImportRefusal::OddLength: return std::nullopt;
        case ImportRefusal::NotHex:
            return QStringLiteral("导入数据只能由十六进制数字（0-9、A-F）组成，不能含有空格、换行或其他字符。");
        case ImportRefusal::TooShort:
            return QStringLiteral("导入数据太短：一件物品至少要有7个字节（14个十六进制数字）。");
        case ImportRefusal::CountOutOfRange: return QStringLiteral("导入数量超出了所选位置能放下的数量。");
        case ImportRefusal::NotAStash: return QStringLiteral("这个文件已经不是共享仓库文件（文件头不是“JM”）。");
        case ImportRefusal::RecordCountFull:
            return QStringLiteral("导入后共享仓库的物品数量将超过%1件。").arg(core::kMaxRecordCount);
        case ImportRefusal::RowByteOverflow:
            return QStringLiteral("导入数据的第7个字节太大，放到所选的行时会溢出。");
        case ImportRefusal::WouldBreakStash:
            return QStringLiteral(
                "导入后共享仓库将无法正确读取：导入数据不是一件完整的物品，或者共享仓库文件本身有误。");
    }
    return std::nullopt;
}

ConfirmOutcome DescribeConfirm(const core::ApplyImportResult& result, const QString& stashPath) {
    if (result.Error.Kind == core::files::FileErrorKind::NotFound) {
        return ConfirmOutcome{false, messages::kFileMissing, messages::kNoTitle};
    }
    if (result.ChangedOnDisk) return ConfirmOutcome{false, messages::kChangedOutside, messages::kOpenTitle};
    if (result.Error) {
        return ConfirmOutcome{
            false, QStringLiteral("无法导入到共享仓库：%1\n%2\n文件保持不变。").arg(stashPath, messages::Reason(result.Error)),
            messages::kNoTitle};
    }
    if (result.Refusal != core::ImportRefusal::None) {
        const std::optional<QString> why = RefusalMessage(result.Refusal);
        if (!why) return ConfirmOutcome{false, std::nullopt, messages::kNoTitle};
        return ConfirmOutcome{false, *why + QStringLiteral("\n未导入，文件保持不变。"), messages::kNoTitle};
    }
    return ConfirmOutcome{true, std::nullopt, messages::kNoTitle};
}

}  // namespace ui
