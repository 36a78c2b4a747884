// Dialog seams that answer at once and show nothing, for benchmarks that drive the main window.
#pragma once

#include <optional>

#include "ui/common/dialog_requests.h"
#include "ui/common/user_dialogs.h"

namespace bench_support {

// Both classes answer every question as a user who declines would and drop whatever else they are
// given, keeping no state, so the window's code runs straight on with no nested event loop.
class SilentDialogs final : public ui::UserDialogs {
public:
    // Returns at once, so the open probe's message_ms holds no wait for a click.
    void ShowMessage(QWidget*, const QString&, const QString&) override {}
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    // A null QString, for which isEmpty() is true as well.
    QString AskOpenFile(QWidget*, const QString&, const QString&) override { return {}; }
    void SetClipboardText(const QString&) override {}
};

class NoDialogs final : public ui::DialogLauncher {
public:
    std::optional<core::DatabaseEntry> OpenDetails(QWidget*, const ui::SelectedItem&) override { return {}; }
    bool OpenImport(QWidget*, const ui::ImportRequest&) override { return false; }
    // An empty optional, not index 0, which would count as a choice.
    std::optional<std::size_t> ChooseBackup(QWidget*, const ui::HistoryRequest&) override { return {}; }
    void ShowComparison(QWidget*, const ui::HistoryRequest&) override {}
    bool ConfirmTidy(QWidget*, const ui::TidyRequest&) override { return false; }
    bool ConfirmMerge(QWidget*, const ui::MergeRequest&) override { return false; }
};

}  // namespace bench_support
