// The main window opening one file, as a process of its own, so that its memory can be read
// off the system: prints the high-water mark of resident memory before and after the open and
// how long the open took until its message was shown, as
//   idle_kib=N peak_kib=N message_ms=N
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "core/files/qt_path.h"
#include "process_memory.h"
#include "silent_dialogs.h"
#include "ui/main_window/main_window.h"

namespace {

long PeakResidentKib() { return bench_support::StatusKib("VmHWM:"); }

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    QTemporaryDir dataDir;
    bench_support::SilentDialogs dialogs;
    bench_support::NoDialogs launcher;
    ui::Form1 window(core::files::ToPath(dataDir.path() + QStringLiteral("/")), dialogs, launcher);
    window.Form_Load();
    window.show();
    QApplication::processEvents();
    const long idle = PeakResidentKib();

    QElapsedTimer timer;
    timer.start();
    window.TXT_fn->setText(QString::fromLocal8Bit(argv[1]));
    window.ReloadStash();  // reads, scans and fills list and grid, then shows its message
    const qint64 elapsed = timer.elapsed();
    QApplication::processEvents();  // the grid and the list paint what they were given
    std::printf("idle_kib=%ld peak_kib=%ld message_ms=%lld\n", idle, PeakResidentKib(), static_cast<long long>(elapsed));
    return 0;
}
