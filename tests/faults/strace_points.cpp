/*
 * Runs a program under strace, first to list the file-changing calls it makes, then again with one
 * chosen call killed or failed. Points() traces an undisturbed run into a log and turns its lines
 * into name and number pairs; a caller hands each pair to Run(), which injects the fault there.
 * Both go through Start(), so they share program, arguments and environment. Every run really
 * changes files, so callers must restore the starting state before each one, or the numbers no
 * longer point at the same calls.
 */
#include "strace_points.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

namespace testing_support {

const QStringList& FileChangingCalls() {
    static const QStringList calls = {"openat", "write", "pwrite64", "ftruncate", "fallocate", "fsync", "fdatasync",
                                      "rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat",
                                      "mkdir", "mkdirat", "flock"};
    return calls;
}

std::optional<std::string> WhyStraceCannotRun() {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) return "strace is not installed";
    QProcess probe;
    // A harmless trial of the real mechanism: the first write of echo is turned into a kill. If
    // the shell survives, injection has no effect here and strace's own message becomes the
    // reason.
    probe.start(QStringLiteral("strace"), {"-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
                                           "inject=write:signal=KILL:when=1", "sh", "-c", "echo x"});
    if (!probe.waitForFinished(30000)) return "strace did not finish";
    if (probe.exitStatus() != QProcess::CrashExit && probe.exitCode() != 137) {
        return "strace cannot inject here: " + probe.readAllStandardError().toStdString();
    }
    return std::nullopt;
}

QProcessEnvironment ForStrace(QProcessEnvironment environment) {
    // The leak check belongs to the runs without strace.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Appended last so that it overrides an earlier detect_leaks: "a=1" becomes
    // "a=1:detect_leaks=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
    return environment;
}

StracePoints::StracePoints(QString program, QStringList arguments, QProcessEnvironment environment)
    : program_(std::move(program)), arguments_(std::move(arguments)), environment_(ForStrace(std::move(environment))) {}

StracedRun StracePoints::Start(const QStringList& straceOptions) const {
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(QStringLiteral("strace"), QStringList{"-f", "-qq"} + straceOptions + QStringList{program_} + arguments_);
    StracedRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    // strace ends the way the traced program ended: a kill it passes on shows as one of its own.
    run.Killed = process.exitStatus() == QProcess::CrashExit || process.exitCode() == 128 + 9;
    // A killed run keeps ExitCode at -1, so it cannot be taken for success.
    if (!run.Killed) run.ExitCode = process.exitCode();
    return run;
}

StracedRun StracePoints::Run(const QString& syscall, int n, const QString& errorName) const {
    const QString what = errorName.isEmpty() ? QStringLiteral("signal=KILL") : "error=" + errorName;
    // Run("write", 3, "EIO") gives inject=write:error=EIO:when=3. The trace itself goes to
    // /dev/null, which keeps it out of Err.
    return Start({"-o", "/dev/null", "-e", "trace=" + syscall, "-e",
                  QStringLiteral("inject=%1:%2:when=%3").arg(syscall, what).arg(n)});
}

std::vector<StracePoints::Point> StracePoints::Points() const {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("calls"));
    Start({"-o", log, "-e", "trace=" + FileChangingCalls().join(',')});
    QFile file(log);
    std::vector<Point> points;
    if (!file.open(QIODevice::ReadOnly)) return points;
    // "1234 openat(AT_FDCWD, ...": the call's name after the process id.
    static const QRegularExpression call(QStringLiteral("^\\d+\\s+([a-z0-9_]+)\\((.*)"));
    static const QRegularExpression changes(QStringLiteral("O_WRONLY|O_RDWR|O_CREAT|O_TRUNC"));
    std::map<QString, int> seen;
    while (!file.atEnd()) {
        const QRegularExpressionMatch match = call.match(QString::fromUtf8(file.readLine()));
        if (!match.hasMatch()) continue;
        const QString name = match.captured(1);
        // Counted before read-only opens are skipped, because strace's when= counts those too. A
        // reading openat, a creating openat and a write give {openat, 2} and {write, 1}. The
        // "resumed" half of a call that strace splits over two lines does not match the pattern,
        // so the call counts once.
        const int n = ++seen[name];
        // The program is the same every run, so the n-th openat is the same file every run.
        if (name == QLatin1String("openat") && !match.captured(2).contains(changes)) continue;
        points.push_back({name, n});
    }
    return points;
}

QProcessEnvironment EnvironmentWithHome(const std::filesystem::path& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdU16String(home.u16string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdU16String((home / "data").u16string()));
    return environment;
}

QStringList StracePoints::InjectionsAt(const Point& point) {
    QStringList injections = {QString(), QStringLiteral("EIO")};
    // A write is thus tried three ways, an unlink only two.
    if (QStringList{"openat", "write", "pwrite64", "fallocate", "mkdir", "rename"}.contains(point.Syscall)) {
        injections << QStringLiteral("ENOSPC");
    }
    return injections;
}

}  // namespace testing_support
