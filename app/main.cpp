// The program: the main window, and the end of the program when it closes.
#include <QApplication>

#include "core/files/app_dir.h"
#include "ui/common/fonts.h"
#include "ui/common/user_dialogs.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/qt_dialog_launcher.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("qx7"));
    QApplication::setApplicationName(QStringLiteral("qx7-stash-tool"));  // names the per-user data folder
    ui::InstallFontSubstitutions();

    ui::QtUserDialogs dialogs;
    ui::QtDialogLauncher launcher(dialogs);
    ui::Form1 window(core::files::AppDir().Dir, dialogs, launcher);
    window.Form_Load();
    window.show();
    return QApplication::exec();
}
