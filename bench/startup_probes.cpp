// The programs of the start-up benchmark, chosen by their first argument: "tool" starts the
// tool as its main() does, "bare" shows an empty QMainWindow, "text" a QMainWindow holding one
// line of Chinese text (so it pays for the font system, as any window with text does). Each
// quits once its window is exposed on the screen.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <cstring>

#include "app/tool_startup.h"

namespace {

int QuitWhenExposed(QApplication& app, QWidget& window) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) app.quit();
    });
    poll.start(0);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "tool") == 0) {
        const auto tool = app::StartTool();
        return QuitWhenExposed(app, *tool->window);
    }
    QMainWindow bare;
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) bare.setCentralWidget(new QLabel(QStringLiteral("共享仓库")));
    bare.show();
    return QuitWhenExposed(app, bare);
}
