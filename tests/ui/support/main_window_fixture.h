// The main window over a scratch folder, with recorded and scripted message boxes and file
// dialog: the tool as a test drives it. MainWindowFixture answers the details and import
// windows with a FakeLauncher; ToolWithDialogs opens the real ones.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/files/qt_path.h"
#include "fake_dialogs.h"
#include "scratch_dir.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/qt_dialog_launcher.h"
#include "ui/main_window/row_list_view.h"

namespace testing_support {

template <typename Launcher>
struct ToolFixture {
    ScratchDir dir;
    FakeDialogs dialogs;
    Launcher launcher{dialogs};
    std::unique_ptr<ui::Form1> window;

    // Starts the tool; the database file is written first when text is given (otherwise the
    // tool writes its seed entry).
    explicit ToolFixture(const std::optional<std::string>& databaseText = std::nullopt) {
        if (databaseText) dir.Write("database.txt", *databaseText);
        window = std::make_unique<ui::Form1>(dir.Path() / "", dialogs, launcher);
        window->Form_Load();
    }

    // Writes a stash file and opens it through the open command's dialog.
    std::filesystem::path Open(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir.Write(name, bytes);
        dialogs.answers.push_back(core::files::ToQString(path));
        window->Cmd_open_Click();
        return path;
    }

    QString LastMessage() const { return dialogs.messages.empty() ? QString() : dialogs.messages.back().text; }
    QString LastTitle() const { return dialogs.messages.empty() ? QString() : dialogs.messages.back().title; }
    // The records the stash list shows, in its order.
    std::vector<core::StashItem> StashRows() const {
        std::vector<core::StashItem> rows;
        for (int row = 0; row < StashRowCount(); ++row) rows.push_back(window->StashRows().Item(row));
        return rows;
    }
    std::vector<core::DatabaseEntry> DatabaseRows() const { return window->DatabaseRows().Rows().ToEntries(); }
    int StashRowCount() const { return window->StashRows().rowCount(); }
    int DatabaseRowCount() const { return window->DatabaseRows().rowCount(); }
};

using MainWindowFixture = ToolFixture<FakeLauncher>;
using ToolWithDialogs = ToolFixture<ui::QtDialogLauncher>;

}  // namespace testing_support
