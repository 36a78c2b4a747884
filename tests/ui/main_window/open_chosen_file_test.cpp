// A file reaches the open command from outside its dialog: given on the command line or
// dropped on the main window. Either way it must end exactly as if chosen in the dialog.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include "hex_bytes.h"
#include "sample_files.h"
#include "main_window_fixture.h"
#include "ui/common/fonts.h"
#include "ui/main_window/dropped_files.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::Bytes;
using testing_support::MainWindowFixture;
using ui::Page;

using testing_support::kSeedStash;
using testing_support::kTwoRecords;
using testing_support::ReadBytes;

namespace {


// Everything a load can change, in a form QCOMPARE prints.
struct WindowState {
    // Holds the message of the earlier load too, so a window that reported twice or not at all has
    // a list of another length.
    QStringList messages;  // "title: text"
    QString path;
    // The hex stands beside the position, so two records on the same cell with different bytes
    // still compare as different.
    QStringList rows;  // "X Y hex"
    QList<QPoint> marks;
    Page page;
    bool clearEnabled;
    bool insertEnabled;
    // Asked of the stash page whichever page is shown; empty when no row is selected there.
    std::optional<int> selected;
};

WindowState StateOf(const MainWindowFixture& f) {
    // The values follow the order of WindowState's fields. The lists start empty and are filled
    // below, so a field added to the struct needs its value at the same place here.
    WindowState state{{},
                      f.window->TXT_fn->text(),
                      {},
                      {},
                      f.window->ShownPage(),
                      f.window->Cmd_clear->isEnabled(),
                      f.window->Cmd_insert->isEnabled(),
                      f.window->SelectedRow(Page::Stash)};
    for (const auto& m : f.dialogs.messages) state.messages << m.title + QStringLiteral(": ") + m.text;
    for (int row = 0; row < f.StashRowCount(); ++row) {
        const core::StashItem& r = f.window->StashRows().Item(row);
        // X 3, Y 2 and hex 10AB give "3 2 10AB". Rows keep the table's order, so the same records
        // in another order count as a difference.
        state.rows << QStringLiteral("%1 %2 %3").arg(r.X).arg(r.Y).arg(QString::fromStdString(f.window->StashRows().ItemHex(row)));
    }
    for (const QPoint& p : f.window->Pic_stash->Marks()) state.marks << p;
    return state;
}

// A window that has loaded the stash earlier (through the dialog) and then shows the database
// page, so that every outcome changes something.
std::unique_ptr<MainWindowFixture> WindowWithEarlierLoad(const std::filesystem::path& earlier) {
    auto f = std::make_unique<MainWindowFixture>();
    // The answer has to be queued before the click, because the open command takes its path from
    // there while the click runs.
    f->dialogs.answers.push_back(core::files::ToQString(earlier));
    f->window->Cmd_open_Click();
    f->window->ShowPage(Page::Database);
    return f;
}

// Drags urls over the window and drops them there, as a file manager does. True when the
// window took the drop. The open runs once the drop has finished, so the events are processed.
bool DragAndDrop(QWidget& window, const QList<QUrl>& urls, const QString& text = {}) {
    // The events only point to this object and do not own it, so it has to outlive both of them.
    // sendEvent returns after delivery, which makes a local enough.
    QMimeData data;
    // A format is set only when there is something to put in it, so a text drag carries no list of
    // urls at all.
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!text.isEmpty()) data.setText(text);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent even if the window refused the enter event, which a real drag would not do; the drop
    // handler is therefore tried on its own as well.
    QApplication::sendEvent(&window, &drop);
    QCoreApplication::processEvents();
    // False when either event was refused. A false result does not prove that nothing was opened,
    // so the tests that expect a refusal also look at the window.
    return enter.isAccepted() && drop.isAccepted();
}

QUrl FileUrl(const std::filesystem::path& path) { return QUrl::fromLocalFile(core::files::ToQString(path)); }

}  // namespace

// Each test builds its own windows and scratch folders. Only the font substitutions carry over
// from one test to the next.
class OpenChosenFileTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this once before the first test, so the fonts are settled before any window is
    // built.
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void dropChoosesTheFirstLocalFile_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("othersLeft");
        const QUrl a = QUrl::fromLocalFile("/stash/a.qxs");
        const QUrl b = QUrl::fromLocalFile("/stash/b.qxs");
        const QUrl web(QStringLiteral("https://example.org/c.qxs"));
        const QString nativeA = QDir::toNativeSeparators("/stash/a.qxs");
        QTest::addRow("one file") << QList<QUrl>{a} << nativeA << false;
        QTest::addRow("several files") << QList<QUrl>{a, b, b} << nativeA << true;
        // The web address is passed over and does not count as a file left behind: two urls, yet
        // othersLeft is false.
        QTest::addRow("a web address first") << QList<QUrl>{web, a} << nativeA << false;
        QTest::addRow("only a web address") << QList<QUrl>{web} << QString() << false;
        QTest::addRow("nothing") << QList<QUrl>{} << QString() << false;
        // The url holds the space and the Chinese characters encoded; the chosen path has to give
        // them back decoded.
        QTest::addRow("spaces and Chinese") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/存档/我的 仓库.qxs"))}
                                            << QDir::toNativeSeparators(QStringLiteral("/存档/我的 仓库.qxs")) << false;
    }

    void dropChoosesTheFirstLocalFile() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, path);
        QFETCH(bool, othersLeft);
        // The choice needs only the list of urls, so it is checked here without a window or
        // events.
        const ui::DroppedFile chosen = ui::ChooseDroppedFile(urls);
        QCOMPARE(chosen.path, path);
        QCOMPARE(chosen.othersLeft, othersLeft);
    }

    // Every outcome of the open command, reached three ways: the dialog, a file given on the
    // command line (which main() hands to OpenChosenFile) and a drop.
    void sameOutcomeAsTheDialog_data() {
        QTest::addColumn<QByteArray>("bytes");  // empty: no file at the path
        QTest::addColumn<bool>("folder");       // a folder in place of the file
        QTest::addColumn<QString>("message");
        const auto raw = [](const std::vector<std::uint8_t>& b) {
            // The length is passed because the data contains zero bytes. Without it the copy would
            // end at the first 00, and 4A 4D 00 00 would shrink to two bytes.
            return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        };
        QTest::addRow("seed record") << raw(kSeedStash) << false << "QX7: 共有1件物品";
        QTest::addRow("empty stash") << raw(Bytes("4A 4D 00 00")) << false << "QX7: 共有0件物品";
        QTest::addRow("count mismatch") << raw(Bytes("4A 4D 02 00 10 00 A0 00 05 4C F9 7C EF 03")) << false
                                        << "QX7: 格式错误";
        QTest::addRow("bad first record")
            << raw(Bytes("4A 4D 01 00 00 10 00 A0 00 05 00 F8 7C EF 03")) << false << "QX7: 格式错误";
        // The empty stash with its first two bytes swapped, so the mark alone decides between
        // success and a format error.
        QTest::addRow("bad mark") << raw(Bytes("4D 4A 00 00")) << false << "QX7: 格式错误";
        // With no bytes and no folder the test creates nothing at the path.
        QTest::addRow("no such file") << QByteArray() << false << "QX7: 文件不存在";
        QTest::addRow("a folder") << QByteArray() << true << "QX7: 无法读取文件";
    }

    void sameOutcomeAsTheDialog() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, message);
        testing_support::ScratchDir files;
        // All three windows start from this one file, so their earlier messages and paths agree
        // and any difference comes from the second open.
        const std::filesystem::path earlier = files.Write("earlier.qxs", kTwoRecords);
        const std::filesystem::path path = files.Path() / "我的 仓库.qxs";
        if (folder) std::filesystem::create_directory(path);
        // Write takes a name inside the scratch folder, so this name must stay the same as the one
        // in path above.
        if (!bytes.isEmpty()) files.Write("我的 仓库.qxs", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

        const auto dialog = WindowWithEarlierLoad(earlier);
        dialog->dialogs.answers.push_back(core::files::ToQString(path));
        dialog->window->Cmd_open_Click();
        const auto argument = WindowWithEarlierLoad(earlier);
        argument->window->OpenChosenFile(core::files::ToQString(path));
        const auto dropped = WindowWithEarlierLoad(earlier);
        // The drop is accepted in the failing rows too, even for a missing file or a folder: the
        // url is local, and the error is left to the open that follows.
        QVERIFY(DragAndDrop(*dropped->window, {FileUrl(path)}));

        const WindowState expected = StateOf(*dialog);
        // Only the dialog's window is checked against the table; the other two are checked against
        // it. The last message is taken because the earlier load left one before it.
        QVERIFY(expected.messages.back().startsWith(message));
        for (const MainWindowFixture* f : {argument.get(), dropped.get()}) {
            const WindowState state = StateOf(*f);
            // Compared field by field, so that a failure names the part that differs and prints
            // both values.
            QCOMPARE(state.messages, expected.messages);
            QCOMPARE(state.path, expected.path);
            QCOMPARE(state.rows, expected.rows);
            QCOMPARE(state.marks, expected.marks);
            QCOMPARE(state.page, expected.page);
            QCOMPARE(state.clearEnabled, expected.clearEnabled);
            QCOMPARE(state.insertEnabled, expected.insertEnabled);
            QCOMPARE(state.selected, expected.selected);
        }
    }

    void droppingSeveralFilesOpensTheFirstAndSaysSo() {
        MainWindowFixture f;
        const auto first = f.dir.Write("一.qxs", kSeedStash);
        const auto second = f.dir.Write("二.qxs", kTwoRecords);

        QVERIFY(DragAndDrop(*f.window, {FileUrl(first), FileUrl(second)}));

        QCOMPARE(f.window->TXT_fn->text(), core::files::ToQString(first));
        // The second file holds two records, so one row shows that it was not loaded over the
        // first.
        QCOMPARE(f.StashRowCount(), 1);
        QCOMPARE(f.dialogs.messages.size(), std::size_t(2));
        // The order matters: the result of the load comes first, then the note that only the first
        // file was opened.
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("共有1件物品"));
        QCOMPARE(f.dialogs.messages[1].text, QStringLiteral("一次只能打开一个文件，已打开第一个。"));
        QCOMPARE(f.dialogs.messages[1].title, QStringLiteral("QX7"));
    }

    void droppingNoFileChangesNothing_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        // Text that reads like a path is still no file url, so the window must not take it.
        QTest::addRow("plain text") << QList<QUrl>{} << QStringLiteral("/tmp/a.qxs");
        QTest::addRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.qxs"))} << QString();
    }

    void droppingNoFileChangesNothing() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        testing_support::ScratchDir files;
        // Starting with a loaded stash and the database page shown, an unwanted open would show up
        // in the rows, the path or the page.
        const auto f = WindowWithEarlierLoad(files.Write("earlier.qxs", kTwoRecords));
        const WindowState before = StateOf(*f);

        QVERIFY(!DragAndDrop(*f->window, urls, text));

        const WindowState after = StateOf(*f);
        QCOMPARE(after.messages, before.messages);
        QCOMPARE(after.path, before.path);
        QCOMPARE(after.rows, before.rows);
        QCOMPARE(after.page, before.page);
    }

    void dropsAreRefusedWhileAModalWindowIsOpen() {
        MainWindowFixture f;
        const auto path = f.dir.Write("a.qxs", kSeedStash);
        f.window->show();
        // Declared after the fixture, so it is destroyed before its parent window, which then has
        // no child left to delete.
        QDialog modal(f.window.get());
        modal.setModal(true);
        // show() returns at once, where exec() would hold the test here until the dialog closed.
        modal.show();
        // Without this check the refusal below could have another cause than the modal dialog.
        QCOMPARE(QApplication::activeModalWidget(), &modal);

        QVERIFY(!DragAndDrop(*f.window, {FileUrl(path)}));
        QVERIFY(f.dialogs.messages.empty());
        QVERIFY(f.window->TXT_fn->text().isEmpty());

        modal.close();
        // The same drop now succeeds, which shows that the open dialog was the reason for the
        // refusal.
        QVERIFY(DragAndDrop(*f.window, {FileUrl(path)}));
        QCOMPARE(f.StashRowCount(), 1);
    }

    // A damaged history found at an open: one message box says it was set aside; opening the
    // file again says nothing more, and the undo the readable part holds still works.
    void aDamagedHistoryIsToldOnceAtTheOpen() {
        MainWindowFixture f;
        const auto path = f.Open("stash.qxs", kTwoRecords);
        // Clearing writes a step into the history; the undo at the end has to take back exactly
        // this one.
        f.window->Cmd_clear_Click();
        std::filesystem::path history;
        // The history lies in a subfolder whose name the test does not know, so it is searched for
        // by file name.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(f.dir.Path() / "backups")) {
            if (entry.path().filename() == "history.txt") history = entry.path();
        }
        QVERIFY(!history.empty());
        const std::vector<std::uint8_t> whole = ReadBytes(history);
        // Written back without its last byte, which damages the end and leaves the part before it
        // readable.
        f.dir.Write(std::filesystem::relative(history, f.dir.Path()).string(), std::string(whole.begin(), whole.end() - 1));

        const QString told = QStringLiteral("历史记录文件已损坏，已保留可读的部分，原文件另存为history.txt.damaged。");
        const auto timesTold = [&] {
            // Counts over the whole run by exact text, since the reports of the loads are in the
            // same list.
            return std::ranges::count_if(f.dialogs.messages, [&](const auto& message) { return message.text == told; });
        };
        // Writes back the bytes the stash already has, so the history is the only thing that was
        // damaged.
        f.Open("stash.qxs", ReadBytes(path));
        QCOMPARE(timesTold(), 1);
        f.Open("stash.qxs", ReadBytes(path));
        // Still one in total: the second open added no further message.
        QCOMPARE(timesTold(), 1);
        f.window->Act_undo_Click();
        QCOMPARE(ReadBytes(path), kTwoRecords);
    }
};

// The class is declared in this source file, so its generated code has to be included below.
QTEST_MAIN(OpenChosenFileTest)
#include "open_chosen_file_test.moc"
