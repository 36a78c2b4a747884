// Every point at which a command changes files, made executable: strace counts the command's
// file-changing system calls, then runs it again once per call with that call turned into a
// kill (or an error), so that a test can check what the user would find after each.
#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The system calls that change a file or a folder (openat creates, truncates and locks too).
const QStringList& FileChangingCalls();

// Nothing when strace is installed and may trace here; else why not.
std::optional<std::string> WhyStraceCannotRun();

// environment without the leak check of a sanitizer build, which cannot work under ptrace.
QProcessEnvironment ForStrace(QProcessEnvironment environment);

// The system's environment with home as HOME and home/data as XDG_DATA_HOME, so that a program
// run by a test keeps its per-user files there.
QProcessEnvironment EnvironmentWithHome(const std::filesystem::path& home);

struct StracedRun {
    // The sanitizers' runtime probes the system with calls of its own before the program starts,
    // and stops it when one of them fails: such a run did nothing of the program's.
    bool InRuntimeProbe() const { return Err.starts_with("SanitizerTool: CHECK failed"); }
    // The same later in the run (its own write of a report failed): the program was stopped
    // there as by a kill, and its exit status is the sanitizer's.
    bool StoppedBySanitizer() const { return Err.find("SanitizerTool: CHECK failed") != std::string::npos; }

    bool Killed = false;
    int ExitCode = -1;      // when not killed
    std::string Out, Err;
};

// The command runs in ForStrace(environment).
class StracePoints {
public:
    StracePoints(QString program, QStringList arguments, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // The command with the n-th call of syscall (counted per call, from 1) killing it, or
    // failing with errorName ("EIO", "ENOSPC") when one is given.
    StracedRun Run(const QString& syscall, int n, const QString& errorName = {}) const;

    // The calls of FileChangingCalls() that the command makes, run once untouched: each as its
    // name and its number among the calls of that name. An openat that only reads is left out.
    struct Point {
        QString Syscall;
        int N;
    };
    std::vector<Point> Points() const;

    // What a point is tried with: a kill (the empty name), an I/O error, and a full disk where a
    // call of its kind can meet one.
    static QStringList InjectionsAt(const Point& point);

private:
    StracedRun Start(const QStringList& straceOptions) const;

    QString program_;
    QStringList arguments_;
    QProcessEnvironment environment_;
};

}  // namespace testing_support
