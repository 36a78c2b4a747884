#include "app/tool_startup.h"

#include <QApplication>
#include <QTimer>

#include "app/qt_chinese.h"
#include "core/files/app_dir.h"
#include "ui/common/fonts.h"

namespace app {

std::unique_ptr<RunningTool> StartTool(const QString& fileToOpen, std::filesystem::path appDir) {
    core::files::NameTheTool();  // names the per-user data folder
    // Ties the window to its menu entry, for the desktop's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("qx7-stash-tool"));
    ui::InstallFontSubstitutions();
    InstallQtChinese(*QCoreApplication::instance());

    auto tool = std::make_unique<RunningTool>();
    if (appDir.empty()) appDir = core::files::AppDir().Dir;
    tool->window = std::make_unique<ui::Form1>(std::move(appDir), tool->dialogs, tool->launcher);
    tool->window->Form_LoadInBackground();
    tool->window->show();
    // Given once the window is up: finding the icon's image format costs the start-up a few
    // milliseconds, and the desktop takes an icon at any time.
    QTimer::singleShot(0, tool->window.get(), [] { QApplication::setWindowIcon(ToolIcon()); });
    if (!fileToOpen.isEmpty()) {
        ui::Form1* window = tool->window.get();
        QTimer::singleShot(0, window, [window, fileToOpen] { window->OpenChosenFile(fileToOpen); });
    }
    return tool;
}

QIcon ToolIcon() {
    // Each size is decoded only when the desktop asks for it. QX_ICON_SIZES: the sizes that
    // app/CMakeLists.txt puts into the resources.
    QIcon icon;
    for (const int size : {QX_ICON_SIZES}) {
        icon.addFile(QStringLiteral(":/icons/qx7-stash-tool-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace app
