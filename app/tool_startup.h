// The tool's start-up, shared by the program and the start-up benchmark.
#pragma once

#include <memory>

#include "ui/common/user_dialogs.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/qt_dialog_launcher.h"

namespace app {

struct RunningTool {
    ui::QtUserDialogs dialogs;
    ui::QtDialogLauncher launcher{dialogs};
    std::unique_ptr<ui::Form1> window;
};

// Names the application, installs the font stand-ins and Qt's Chinese texts, then creates, loads and shows the main
// window. Needs the QApplication.
std::unique_ptr<RunningTool> StartTool();

}  // namespace app
