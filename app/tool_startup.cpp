#include "app/tool_startup.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "app/qt_chinese.h"
#include "core/files/app_dir.h"
#include "ui/common/fonts.h"

namespace app {
namespace {

// Gives the application its icon once the window has been painted: the desktop takes an icon at
// any time, and where it asks for every size at once (X11) their decoding would hold up the
// first paint.
class IconOncePainted final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(ToolIcon());
                deleteLater();
            });
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<RunningTool> StartTool(const QString& fileToOpen, std::filesystem::path appDir) {
    core::files::NameTheTool();  // names the per-user data folder
    // Ties the window to its menu entry, for the desktop's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("qx7-stash-tool"));
    ui::InstallFontSubstitutions();
    InstallQtChinese(*QCoreApplication::instance());

    auto tool = std::make_unique<RunningTool>();
    if (appDir.empty()) appDir = core::files::AppDir().Dir;
    tool->window = std::make_unique<ui::Form1>(std::move(appDir), tool->dialogs, tool->launcher);
    tool->window->Form_LoadOncePainted();
    tool->window->installEventFilter(new IconOncePainted(tool->window.get()));
    tool->window->show();
    if (!fileToOpen.isEmpty()) {
        ui::Form1* window = tool->window.get();
        QTimer::singleShot(0, window, [window, fileToOpen] { window->OpenChosenFile(fileToOpen); });
    }
    return tool;
}

}  // namespace app
