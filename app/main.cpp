// The program: the main window; the program ends when it closes.
#include <QApplication>

#include "app/tool_startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const std::unique_ptr<app::RunningTool> tool = app::StartTool();
    return QApplication::exec();
}
