// Driving the details and import windows as a user does: picks in their drop-down lists with
// the keyboard, and the real windows opened modally from the main window.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "core/database/item_database.h"
#include "core/files/qt_path.h"
#include "fake_dialogs.h"
#include "scratch_dir.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/qt_dialog_launcher.h"

namespace testing_support {

// Picks text in a drop-down list with the keyboard: Home, then Down to the entry. Every step
// is a pick of its own, as it is for the user.
inline void Pick(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable("no entry " + text));
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), text);
}

// Runs act on the modal window of type Window once the next exec() has shown it. Whatever
// else is modal then is closed, so that a wrong window fails the test instead of hanging it.
template <typename Window>
void WhenShownModally(std::function<void(Window&)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<Window*>(modal);
        if (window == nullptr) {
            if (modal != nullptr) modal->close();
            QFAIL("the expected window was not shown modally");
        }
        act(*window);
        // An action that leaves the window open (a refused save, say) ends the modal loop here.
        if (window->isVisible()) window->close();
    });
}

// The main window over a scratch folder with the real details and import windows; message
// boxes and the file dialog are recorded and scripted.
struct ToolWithDialogs {
    ScratchDir dir;
    FakeDialogs dialogs;
    ui::QtDialogLauncher launcher{dialogs};
    std::unique_ptr<ui::Form1> window;

    explicit ToolWithDialogs(const std::string& databaseText = std::string(core::kSeedDatabaseText)) {
        dir.Write("database.txt", databaseText);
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

    const std::vector<core::DatabaseEntry>& DatabaseRows() const { return window->DatabaseRows().Rows(); }
    const std::vector<core::StashItem>& StashRows() const { return window->StashRows().Rows(); }
};

}  // namespace testing_support
