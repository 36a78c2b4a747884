// The program's command line, as a pure function and as the running program sees it, and the
// window icon it carries in its own resources.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "app/command_line.h"
#include "app/tool_startup.h"
#include "core/files/qt_path.h"
#include "scratch_dir.h"

using app::CommandLine;
using Action = app::CommandLine::Action;

// Tests the command line at three depths: ParseCommandLine called directly, the built program run
// as a child process, and StartTool called inside this process with a real stash file. QtTest runs
// a slot once for each row of the slot with the same name plus _data, and QFETCH reads the columns
// by name, so names and types must agree in both. This declaration lets Action be stored in such a
// column. The last slot checks the sizes in the window icon.
Q_DECLARE_METATYPE(CommandLine::Action)

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");  // after the program's name
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("textStart");
        QTest::addColumn<int>("exitCode");
        const QString usage = QStringLiteral("用法：qx7-stash-tool [选项] [文件]");
        // Built from the current directory, as the parser has to do for a relative name.
        // absoluteFilePath() only joins text, so the file need not exist.
        const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("我的 仓库.qxs"));
        QTest::addRow("no file") << QStringList{} << Action::Start << QString() << QString() << 0;
        QTest::addRow("an absolute file") << QStringList{absolute} << Action::Start << absolute << QString() << 0;
        QTest::addRow("a relative file is made absolute")
            << QStringList{QStringLiteral("我的 仓库.qxs")} << Action::Start << absolute << QString() << 0;
        // After "--" a leading dash no longer marks an option, so "-a.qxs" comes back as a file in
        // the current directory.
        QTest::addRow("a file named like an option, after --")
            << QStringList{"--", "-a.qxs"} << Action::Start << QDir::current().absoluteFilePath("-a.qxs") << QString()
            << 0;
        QTest::addRow("--help") << QStringList{"--help"} << Action::Print << QString() << usage << 0;
        // Help wins over the file: the expected file column stays empty although a.qxs was given.
        QTest::addRow("-h, with a file") << QStringList{"-h", "a.qxs"} << Action::Print << QString() << usage << 0;
        QTest::addRow("--version") << QStringList{"--version"} << Action::Print << QString()
                                   << QStringLiteral("QX7共享仓库工具 " QX_VERSION "\n") << 0;
        QTest::addRow("-v") << QStringList{"-v"} << Action::Print << QString()
                            << QStringLiteral("QX7共享仓库工具 " QX_VERSION "\n") << 0;
        // Refused lines give exit code 2 and put the reason on its own line before the usage text.
        QTest::addRow("an unknown long option") << QStringList{"--bogus", "a.qxs"} << Action::Refuse << QString()
                                                << QStringLiteral("未知选项：--bogus\n") + usage << 2;
        QTest::addRow("an unknown short option")
            << QStringList{"-x"} << Action::Refuse << QString() << QStringLiteral("未知选项：-x\n") + usage << 2;
        QTest::addRow("two files") << QStringList{"a.qxs", "b.qxs"} << Action::Refuse << QString()
                                   << QStringLiteral("一次只能打开一个文件\n") + usage << 2;
        // An empty argument still counts as an argument and is refused, whereas no argument at all
        // starts the tool.
        QTest::addRow("an empty file name")
            << QStringList{""} << Action::Refuse << QString() << QStringLiteral("文件名为空\n") + usage << 2;
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, file);
        QFETCH(QString, textStart);
        QFETCH(int, exitCode);
        // ParseCommandLine expects the full list with the program's name first, so it is added in
        // front of each row.
        const CommandLine line = app::ParseCommandLine(QStringList{"qx7-stash-tool"} + arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.file, file);
        // Only the beginning is compared, so the list of options after the usage line can grow
        // without touching these rows.
        QVERIFY2(line.text.startsWith(textStart), qPrintable(line.text));
        QCOMPARE(line.exitCode, exitCode);
    }

    void helpDescribesTheFileAndEveryOption() {
        const QString help = app::ParseCommandLine({"qx7-stash-tool", "--help"}).text;
        for (const char* part : {"文件", "-h, --help", "-v, --version"}) {
            QVERIFY2(help.contains(QString::fromUtf8(part)), part);
        }
    }

    // The program itself, copied alone into a scratch folder: a window would create
    // database.txt beside it, so an empty folder afterwards shows that none was made. Help and
    // version need no display at all; the other answers come once Qt has taken its own options.
    void programAnswersWithoutAWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        // Whether the child gets Qt's offscreen platform. The rows with false must be answered
        // without any display setting.
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");  // a part of standard error
        const QString usage = QStringLiteral("用法：qx7-stash-tool [选项] [文件]");
        QTest::addRow("--help") << QStringList{"--help"} << false << 0 << usage << QString();
        QTest::addRow("--version") << QStringList{"--version"} << false << 0
                                   << QStringLiteral("QX7共享仓库工具 " QX_VERSION) << QString();
        // Qt removes -platform and its value from the arguments when the application object is
        // made, so the tool's own parser must not report them as unknown.
        QTest::addRow("--help after Qt's own option")
            << QStringList{"-platform", "offscreen", "--help"} << true << 0 << usage << QString();
        QTest::addRow("unknown option") << QStringList{"--bogus"} << true << 2 << QString()
                                        << QStringLiteral("未知选项：--bogus");
        // The space and the Chinese characters also show that each name reaches the child as one
        // argument.
        QTest::addRow("two files") << QStringList{"a b.qxs", "仓库.qxs"} << true << 2 << QString()
                                   << QStringLiteral("一次只能打开一个文件");
    }

    void programAnswersWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        testing_support::ScratchDir folder;
        const std::filesystem::path program = folder.Path() / "qx7-stash-tool";
        std::filesystem::copy_file(QX_PROGRAM, program);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These are removed for every row, so that the display of the machine running the test
        // cannot hide a --help that needs one.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
        if (display) environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess process;
        process.setProcessEnvironment(environment);

        process.start(core::files::ToQString(program), arguments);

        // Also false when the program could not be started, so the exit values below are read only
        // after a real run.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(process.readAllStandardError());
        // When no output is expected, standard output must be completely empty; otherwise only its
        // beginning is compared.
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));  // besides whatever Qt itself says there
        // The one entry is the copied program itself.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    }

    // main() hands the file to StartTool, which opens it once the event loop runs, with the
    // real message boxes. (The tool keeps its database.txt beside this test program.)
    void startingWithAFileOpensItOnceTheWindowShows() {
        testing_support::ScratchDir files;
        // Fourteen bytes, with the length given because of the zero bytes inside. Bytes 2 and 3
        // hold the count, low byte first: 01 00 is 1, which matches the one record starting at
        // offset 4 and the message expected below.
        const std::filesystem::path path =
            files.Write("我的 仓库.qxs", std::string("\x4A\x4D\x01\x00\x10\x00\xA0\x00\x05\x00\xF8\x7C\xEF\x03", 14));
        QString shownText;
        QString shownTitle;
        QTimer answer;
        // A message box blocks its caller in an event loop of its own, but timers still fire
        // there. This one looks for an open box, notes its texts and accepts it, so that the
        // opening can go on.
        connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownText = box->text();
                shownTitle = box->windowTitle();
                box->accept();
            }
        });
        // Must run before the file is opened; otherwise nothing would close the box and the test
        // would hang.
        answer.start(10);

        const std::unique_ptr<app::RunningTool> tool = app::StartTool(core::files::ToQString(path));
        // No event loop has run since StartTool returned, so a filled field here would mean that
        // the file was opened too early.
        QVERIFY(tool->window->TXT_fn->text().isEmpty());  // not before the window is up

        // Runs the event loop until the box has been seen. The title is noted in the same timer
        // call, so it is already set when this comparison passes.
        QTRY_COMPARE(shownText, QStringLiteral("共有1件物品"));
        QCOMPARE(shownTitle, QStringLiteral("QX7"));
        QCOMPARE(tool->window->TXT_fn->text(), QDir::toNativeSeparators(core::files::ToQString(path)));
        QCOMPARE(tool->window->StashRows().rowCount(), 1);
    }

    void windowIconComesFromTheProgram() {
        const QIcon icon = app::ToolIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        // Asks for the exact sizes the icon offers, because a pixmap request alone could be met by
        // scaling another size.
        for (const int size : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
    }
};

// Supplies main(), which creates the application object before any slot runs; the widgets and the
// icon need it.
QTEST_MAIN(ProgramTest)
#include "program_test.moc"
