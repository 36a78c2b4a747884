// The tool's start-up, shared by the program and the start-up benchmark.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>

#include "app/tool_icon.h"
#include "ui/common/user_dialogs.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/qt_dialog_launcher.h"

namespace app {

struct RunningTool {
    ui::QtUserDialogs dialogs;
    ui::QtDialogLauncher launcher{dialogs};
    std::unique_ptr<ui::Form1> window;
};

// Names the application, installs the font stand-ins and Qt's Chinese texts, then creates and
// shows the main window; once it has been painted, its item database is read on another thread
// and the window icon is given.
// A file given is opened once the event loop runs, through the open command as if it had been
// chosen in its dialog. appDir: the folder of database.txt, when not the tool's own. Needs the
// QApplication.
std::unique_ptr<RunningTool> StartTool(const QString& fileToOpen = {}, std::filesystem::path appDir = {});

}  // namespace app
