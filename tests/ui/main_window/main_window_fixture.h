// A main window over a scratch folder, with recording dialogs: the tool as a test drives it.
#pragma once

#include <QTableView>
#include <memory>

#include "core/files/qt_path.h"
#include "fake_dialogs.h"
#include "scratch_dir.h"
#include "ui/main_window/main_window.h"

namespace testing_support {

struct MainWindowFixture {
    ScratchDir dir;
    FakeDialogs dialogs;
    FakeLauncher launcher;
    std::unique_ptr<ui::Form1> window;

    // Starts the tool; the database file is written first when text is given.
    explicit MainWindowFixture(const std::optional<std::string>& databaseText = std::nullopt) {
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
    int StashRows() const { return window->StashRows().rowCount(); }
    int DatabaseRows() const { return window->DatabaseRows().rowCount(); }
};

}  // namespace testing_support
