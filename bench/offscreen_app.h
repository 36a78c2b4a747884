// The application object of a benchmark that drives the windows, on the offscreen platform
// unless another is asked for. Made once and never destroyed: Qt's input devices, torn down at
// exit after the application, crash.
#pragma once

#include <QApplication>

namespace bench_support {

inline QApplication& OffscreenApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

}  // namespace bench_support
