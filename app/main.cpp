// The program: qx7-stash-tool [FILE]. The main window, opening FILE when one is given; the
// program ends when the window closes. --help and --version answer without a window.
#include <QApplication>

#include "app/command_line.h"
#include "app/qt_chinese.h"
#include "app/tool_startup.h"

int main(int argc, char* argv[]) {
    // --help and --version answer before Qt connects to a display, so that they work in any
    // terminal. Anything else is decided on Qt's arguments, without Qt's own options.
    const app::CommandLine early = app::ParseCommandLine(app::ArgumentsOf(argc, argv));
    if (early.action == app::CommandLine::Action::Print && app::PrintOnConsole(early)) return early.exitCode;

    app::UseChineseSystemLocale();
    QApplication app(argc, argv);
    const app::CommandLine line = app::ParseCommandLine(QApplication::arguments());
    if (line.action != app::CommandLine::Action::Start) return app::Tell(line);
    const std::unique_ptr<app::RunningTool> tool = app::StartTool(line.file);
    return QApplication::exec();
}
