#include "app/tool_startup.h"

#include <QApplication>

#include "app/qt_chinese.h"
#include "core/files/app_dir.h"
#include "ui/common/fonts.h"

namespace app {

std::unique_ptr<RunningTool> StartTool() {
    core::files::NameTheTool();  // names the per-user data folder
    ui::InstallFontSubstitutions();
    InstallQtChinese(*QCoreApplication::instance());

    auto tool = std::make_unique<RunningTool>();
    tool->window = std::make_unique<ui::Form1>(core::files::AppDir().Dir, tool->dialogs, tool->launcher);
    tool->window->Form_Load();
    tool->window->show();
    return tool;
}

}  // namespace app
