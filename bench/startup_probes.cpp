// The programs of the start-up benchmark, chosen by their first argument: "tool" starts the
// tool as its main() does, "bare" shows an empty QMainWindow, "text" a QMainWindow holding one
// line of Chinese text in the tool's own font (so it pays for the font system, as any window
// with text does). Each prints "shown" on standard output once its window is exposed on the
// screen, then quits; what it does after that (the tool saves its database at exit) is not part
// of its start-up.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>

#include "app/tool_startup.h"
#include "ui/common/fonts.h"

namespace {

int QuitWhenExposed(QApplication& app, QWidget& window) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            app.quit();
        }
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
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        ui::InstallFontSubstitutions();
        auto* label = new QLabel(QStringLiteral("共享仓库"));
        label->setFont(ui::SongTi(9));
        bare.setCentralWidget(label);
    }
    bare.show();
    return QuitWhenExposed(app, bare);
}
