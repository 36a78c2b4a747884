/*
 * Turns the arguments into one answer: start with an optional file, print a text, or refuse with a
 * reason. ParseCommandLine decides without printing anything, and Tell or PrintOnConsole delivers
 * the answer later, so a caller can parse twice, on different argument lists, and drop the first
 * answer. The action picks the output stream, and the exit code travels with the text.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "ui/common/messages.h"

namespace app {

namespace {

const QString kUsage = QStringLiteral("用法：qx7-stash-tool [选项] [文件]");

QString HelpText() {
    // Written by hand, so an option added in ParseCommandLine needs its line here too.
    return kUsage + QStringLiteral(
                        "\n"
                        "QX7共享仓库工具：打开共享仓库文件（.qxs），查看、清空，并从物品数据库导入物品。\n"
                        "\n"
                        "参数：\n"
                        "  文件           启动后打开的共享仓库文件，与在“打开共享仓库”中选择它相同\n"
                        "\n"
                        "选项：\n"
                        "  -h, --help     显示本帮助并退出\n"
                        "  -v, --version  显示版本并退出\n");
}

CommandLine Print(QString text) { return {CommandLine::Action::Print, {}, std::move(text), 0}; }

CommandLine Refuse(const QString& why) {
    return {CommandLine::Action::Refuse,
            {},
            why + QStringLiteral("\n") + kUsage + QStringLiteral("（用 --help 查看说明）\n"),
            kUsageErrorExitCode};
}

// The option as the user typed it: "-x" for a one-letter name, "--name" otherwise.
QString Dashed(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    // The help text above describes the options; the parser's own would be in English.
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        // Empty when the options are known but misused, as in "--help=x", which gets the general
        // message. Of several unknown options the first is named.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) return Refuse(QStringLiteral("未知选项：%1").arg(Dashed(unknown.front())));
        return Refuse(QStringLiteral("命令行有误"));
    }
    // Help is tested first, so it wins over the version and over too many files.
    if (parser.isSet(help)) return Print(HelpText());
    if (parser.isSet(version))
        return Print(QStringLiteral("%1 %2\n").arg(ui::messages::kAppTitle, QStringLiteral(QX_VERSION)));

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return Refuse(QStringLiteral("一次只能打开一个文件"));
    if (files.isEmpty()) return {};
    // Refused here because an empty file in a Start answer means that none was given.
    if (files.front().isEmpty()) return Refuse(QStringLiteral("文件名为空"));
    return {CommandLine::Action::Start, QFileInfo(files.front()).absoluteFilePath(), {}, 0};
}

QStringList ArgumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    // Starts at 0 because the parser skips the first argument as the program's name.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool PrintOnConsole(const CommandLine& line) {
    std::FILE* stream = line.action == CommandLine::Action::Print ? stdout : stderr;
#ifdef Q_OS_WIN
    // A negative descriptor means the stream leads nowhere; returning before the write lets Tell
    // show a message box instead.
    if (_fileno(stream) < 0) return false;  // a program built for the Windows GUI has no console
#endif
    const QByteArray bytes = line.text.toLocal8Bit();  // UTF-8 on Unix; the console's code page on Windows
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
    return true;
}

int Tell(const CommandLine& line) {
    if (!PrintOnConsole(line)) {
        QMessageBox box(QMessageBox::NoIcon, ui::messages::kAppTitle, line.text, QMessageBox::Ok);
        box.exec();
    }
    return line.exitCode;
}

}  // namespace app
