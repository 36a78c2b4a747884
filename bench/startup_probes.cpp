// The programs of the start-up benchmark, chosen by their first argument: "tool [FOLDER]" starts
// the tool as its main() does (with the database.txt of FOLDER when given), "bare" shows an empty
// QMainWindow, "text" a QMainWindow holding one line of Chinese text in the tool's own font (so it
// pays for the font system, as any window with text does). Each prints "shown MS" on standard
// output once its window is exposed on the screen, MS being the milliseconds since its application
// object was made (its own work, without the process's start), then quits; what it does after that
// (the tool saves its database at exit) is not part of its start-up. "memory FOLDER" starts the
// tool on FOLDER and, once its window is shown and its database listed, prints "rss_kib=N", the
// resident memory it then holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>

#include "app/tool_startup.h"
#include "core/files/qt_path.h"
#include "process_memory.h"
#include "ui/common/fonts.h"

namespace {

// Prints the resident memory once the window is shown and its database list filled.
int PrintMemoryWhenLoaded(QApplication& app, const ui::Form1& window) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed() || !window.DatabaseLoaded()) return;
        QApplication::processEvents();  // the list paints its first rows
        std::printf("rss_kib=%ld\n", bench_support::StatusKib("VmRSS:"));
        std::fflush(stdout);
        app.quit();
    });
    poll.start(0);
    return QApplication::exec();
}

int QuitWhenExposed(QApplication& app, QWidget& window, const QElapsedTimer& sinceApplication) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            std::printf("shown %.3f\n", static_cast<double>(sinceApplication.nsecsElapsed()) / 1e6);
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
    QElapsedTimer sinceApplication;
    sinceApplication.start();
    const auto folder = [&] { return argc > 2 ? core::files::ToPath(QString::fromLocal8Bit(argv[2])) : std::filesystem::path(); };
    if (argc > 1 && std::strcmp(argv[1], "tool") == 0) {
        const auto tool = app::StartTool({}, folder());
        return QuitWhenExposed(app, *tool->window, sinceApplication);
    }
    if (argc > 2 && std::strcmp(argv[1], "memory") == 0) {
        const auto tool = app::StartTool({}, folder());
        return PrintMemoryWhenLoaded(app, *tool->window);
    }
    QMainWindow bare;
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        ui::InstallFontSubstitutions();
        auto* label = new QLabel(QStringLiteral("共享仓库"));
        label->setFont(ui::SongTi(9));
        bare.setCentralWidget(label);
    }
    bare.show();
    return QuitWhenExposed(app, bare, sinceApplication);
}
