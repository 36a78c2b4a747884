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

// The arguments as the system passed them, before Qt takes its own options out. Good enough to
// answer --help and --version; a file's name needs QCoreApplication::arguments() (on Windows
// these bytes are in the ANSI code page and may lose characters).
QStringList ArgumentsOf(int argc, char* argv[]);

// Prints the text of a Print or Refuse answer on standard output or standard error; false
// when the program has no console to print on (a Windows GUI program).
bool PrintOnConsole(const CommandLine& line);

// Prints the text where the user sees it, in a message box when there is no console (needs
// the QApplication then), and returns the answer's exit code.
int Tell(const CommandLine& line);

}  // namespace app
