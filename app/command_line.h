// The program's command line: qx7-stash-tool [选项] [文件]. Parsing is a pure function of the
// arguments, so that tests see every answer without starting a process.
#pragma once

#include <QString>
#include <QStringList>

namespace app {

struct CommandLine {
    enum class Action {
        Start,   // start the tool, then open file when one was given
        Print,   // print text on standard output and end with exitCode (help, version)
        Refuse,  // print text on standard error and end with exitCode (a usage error)
    };
    Action action = Action::Start;
    QString file;  // Start: the file to open as an absolute path, or empty
    QString text;
    int exitCode = 0;
};

inline constexpr int kUsageErrorExitCode = 2;

// arguments as QCoreApplication::arguments() gives them: the program first, Qt's own options
// already taken out. A relative file is made absolute against the current folder.
CommandLine ParseCommandLine(const QStringList& arguments);

// Prints the text of a Print or Refuse answer where the user sees it and returns its exit code.
// Needs the QApplication: a Windows program without a console shows the text in a message box.
int Tell(const CommandLine& line);

}  // namespace app
