// The details window through its widgets, alone and opened by the main window's double-clicks.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "dialog_driving.h"
#include "hex_bytes.h"
#include "ui/common/messages.h"
#include "ui/common/twips.h"
#include "ui/details_window/details_window.h"
#include "sample_rows.h"

using testing_support::DatabaseRow;
using testing_support::kSeedAt3_5;
using testing_support::kSeedEntry;
using testing_support::StashRow;
using core::DatabaseEntry;
using testing_support::Bytes;
using testing_support::FakeDialogs;
using testing_support::Entries;
using testing_support::Pick;
using testing_support::TabOrder;
using ui::Form2;
using ui::Page;
using ui::SelectedItem;

// This test is a program of its own, so it repeats the declarations its table columns need.
Q_DECLARE_METATYPE(DatabaseEntry)
Q_DECLARE_METATYPE(SelectedItem)
Q_DECLARE_METATYPE(Page)

class DetailsWindowTest final : public QObject {
    Q_OBJECT
private slots:
    // Each rectangle is left, top, width and height in twips. At 96 dpi a pixel is 15 twips and
    // every value here divides evenly: Label1 lies at 16, 16 and measures 57 by 17 pixels.
    void layout_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        QTest::addRow("Label1") << "Label1" << "名称：" << QRect(240, 240, 855, 255);
        QTest::addRow("TXT_name") << "TXT_name" << "" << QRect(1680, 120, 1695, 375);
        QTest::addRow("Label2") << "Label2" << "占位大小：" << QRect(240, 960, 1095, 255);
        QTest::addRow("Combo_size") << "Combo_size" << "" << QRect(1680, 840, 1575, 300);
        QTest::addRow("Label3") << "Label3" << "描述：" << QRect(240, 1680, 975, 255);
        QTest::addRow("TXT_detail") << "TXT_detail" << "" << QRect(360, 2160, 3135, 975);
        QTest::addRow("Label4") << "Label4" << "数据：" << QRect(360, 3480, 855, 375);
        QTest::addRow("TXT_data") << "TXT_data" << "" << QRect(240, 3960, 3255, 1215);
        QTest::addRow("Cmd_add") << "Cmd_add" << "保存到数据库" << QRect(480, 5400, 1335, 615);
        QTest::addRow("Cmd_close") << "Cmd_close" << "关闭" << QRect(2160, 5400, 1215, 615);
    }
    void layout() {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        FakeDialogs dialogs;
        Form2 window(StashRow(kSeedAt3_5), dialogs);
        testing_support::VerifyControl(window, control, caption, twips);
    }

    // Equal minimum and maximum sizes fix the window at 254 by 404 pixels. The buttons end at 5400
    // + 615 = 6015 twips, which is 401 pixels at 96 dpi, so they just fit the height.
    void window() {
        FakeDialogs dialogs;
        Form2 window(StashRow(kSeedAt3_5), dialogs);
        QCOMPARE(window.windowTitle(), QStringLiteral("详细信息"));
        QCOMPARE(window.minimumSize(), QSize(254, 404));
        QCOMPARE(window.maximumSize(), QSize(254, 404));
        QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // A stash row starts at 1X1, which is one of the seven codes, so no extra entry is added.
        QCOMPARE(Entries(window.Combo_size), (QStringList{"1X1", "1X2", "1X3", "1X4", "2X2", "2X3", "2X4"}));
        QCOMPARE(TabOrder(&window, "TXT_name"),
                 (QStringList{"TXT_name", "Combo_size", "TXT_detail", "TXT_data", "Cmd_add", "Cmd_close"}));
    }

    void prefill_data() {
        QTest::addColumn<SelectedItem>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("sizeEntries");
        QTest::addRow("stash row: item data unchanged, 1X1, no name")
            << StashRow(kSeedAt3_5) << "" << "1X1" << "" << kSeedAt3_5 << 7;
        QTest::addRow("database seed") << DatabaseRow(kSeedEntry) << "伊斯" << "1X1" << "6号符文"
                                       << "1000A0000500F87CEF03" << 7;
        // 2X4 is already in the list, so the count stays at seven. The data need not be hex to be
        // shown.
        QTest::addRow("database entry of footprint 2X4")
            << DatabaseRow({"甲", "2X4", "二\n行", "xyz"}) << "甲" << "2X4" << "二\n行" << "xyz" << 7;
        // The list grows by the unknown code, because the box could not otherwise show 3X3 as its
        // current text.
        QTest::addRow("hand-made footprint: shown as an eighth entry")
            << DatabaseRow({"盾", "3X3", "", "00"}) << "盾" << "3X3" << "" << "00" << 8;
    }
    void prefill() {
        QFETCH(SelectedItem, item);
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(QString, description);
        QFETCH(QString, data);
        QFETCH(int, sizeEntries);
        FakeDialogs dialogs;
        Form2 window(item, dialogs);
        QCOMPARE(window.TXT_name->text(), name);
        QCOMPARE(window.Combo_size->currentText(), size);
        QCOMPARE(window.Combo_size->count(), sizeEntries);
        QCOMPARE(window.TXT_detail->toPlainText(), description);
        QCOMPARE(window.TXT_data->toPlainText(), data);
    }

    void save_data() {
        QTest::addColumn<SelectedItem>("item");
        QTest::addColumn<QString>("typedName");   // added to the name box
        QTest::addColumn<QString>("pickedSize");  // empty: no pick
        // Needed beside newData, because an empty newData could mean either data left alone or
        // data deleted.
        QTest::addColumn<bool>("replaceData");
        QTest::addColumn<QString>("newData");
        QTest::addColumn<DatabaseEntry>("expected");
        // The name box of a stash row starts empty, so the inserted text is the whole name. The
        // data box still shows 4CF9; the template 00F8 is made on saving.
        QTest::addRow("stash: a typed name, the placed record stored as its template")
            << StashRow(kSeedAt3_5) << "伊斯" << "" << false << ""
            << DatabaseEntry{"伊斯", "1X1", "", "1000A0000500F87CEF03"};
        QTest::addRow("stash: 2X3 picked") << StashRow(kSeedAt3_5) << "" << "2X3" << false << ""
                                           << DatabaseEntry{"", "2X3", "", "1000A0000500F87CEF03"};
        QTest::addRow("stash: data emptied gives the template of the empty text")
            << StashRow(kSeedAt3_5) << "" << "" << true << "" << DatabaseEntry{"", "1X1", "", "008"};
        // The ten characters 1000A000FF stay, FF becomes 00, the next F stays and the last F
        // becomes 8.
        QTest::addRow("stash: the edited data is what becomes the template")
            << StashRow(kSeedAt3_5) << "" << "" << true << "1000A000FFFFFF"
            << DatabaseEntry{"", "1X1", "", "1000A000FF00F8"};
        // Saving without an edit still yields an entry, equal in all four fields to the one shown.
        QTest::addRow("database: saved unchanged, an identical copy")
            << DatabaseRow(kSeedEntry) << "" << "" << false << "" << kSeedEntry;
        QTest::addRow("database: data that is not hex is kept exactly")
            << DatabaseRow(kSeedEntry) << "" << "" << true << "no hex here"
            << DatabaseEntry{"伊斯", "1X1", "6号符文", "no hex here"};
        QTest::addRow("database: 2X3 picked") << DatabaseRow(kSeedEntry) << "" << "2X3" << false << ""
                                              << DatabaseEntry{"伊斯", "2X3", "6号符文", "1000A0000500F87CEF03"};
        // The eighth entry is a full choice: left selected, it is saved as it was read.
        QTest::addRow("database: a hand-made footprint is kept")
            << DatabaseRow({"盾", "3X3", "", "00"}) << "" << "" << false << "" << DatabaseEntry{"盾", "3X3", "", "00"};
    }
    void save() {
        QFETCH(SelectedItem, item);
        QFETCH(QString, typedName);
        QFETCH(QString, pickedSize);
        QFETCH(bool, replaceData);
        QFETCH(QString, newData);
        QFETCH(DatabaseEntry, expected);
        FakeDialogs dialogs;
        Form2 window(item, dialogs);
        // The window is shown without exec(), so the test keeps control and can read the result
        // after the click.
        window.show();
        window.TXT_name->insert(typedName);  // as an input method commits it
        // A failed check inside Pick returns only from Pick; this test is then marked failed but
        // runs on to the checks below.
        if (!pickedSize.isEmpty()) Pick(window.Combo_size, pickedSize);
        // Select all and Delete come first so that the typed text replaces the prefill. With an
        // empty newData nothing is typed and the box stays empty.
        if (replaceData) {
            window.TXT_data->selectAll();
            QTest::keyClick(window.TXT_data, Qt::Key_Delete);
            QTest::keyClicks(window.TXT_data, newData);
        }
        QTest::mouseClick(window.Cmd_add, Qt::LeftButton);
        // Saving ends the dialog with Accepted and hides it, yet the object lives on, so
        // SavedEntry can still be read here.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.isVisible());
        // This has to come before the comparison, which dereferences the optional.
        QVERIFY(window.SavedEntry());
        QCOMPARE(*window.SavedEntry(), expected);
        QVERIFY(dialogs.messages.empty());
    }

    // A field the database file cannot hold is named in a message; nothing is saved and the
    // window stays open for the user to mend it.
    void unstorableField_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("namedField");
        QTest::addRow("| in the name") << "TXT_name" << "a|b" << "名称";
        QTest::addRow("CR LF pasted into the name") << "TXT_name" << "a\r\nb" << "名称";
        // The multi-line boxes get no CR LF row: QPlainTextEdit takes the pair as one line break
        // and returns it as a lone LF, which is storable.
        QTest::addRow("| in the description") << "TXT_detail" << "a|b" << "描述";
        QTest::addRow("| in the data") << "TXT_data" << "10|0" << "数据";
    }
    void unstorableField() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, namedField);
        FakeDialogs dialogs;
        Form2 window(DatabaseRow(kSeedEntry), dialogs);
        window.show();
        // The lookup goes by object name, so the names in the table have to match those the window
        // gives its controls.
        QWidget* box = window.findChild<QWidget*>(control);
        // Just one of the two casts succeeds for each control. The text is added to the prefilled
        // value rather than replacing it, and one bad character among good ones is enough for a
        // refusal.
        if (auto* line = qobject_cast<QLineEdit*>(box)) line->insert(text);
        if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) multi->insertPlainText(text);

        QTest::mouseClick(window.Cmd_add, Qt::LeftButton);
        QVERIFY(window.isVisible());
        QVERIFY(!window.SavedEntry());
        // The count is checked before messages[0] is read, and it also shows that one refusal
        // gives one message, not one per field.
        QCOMPARE(dialogs.messages.size(), std::size_t{1});
        QVERIFY2(dialogs.messages[0].text.startsWith("“" + namedField + "”"), qPrintable(dialogs.messages[0].text));
        QCOMPARE(dialogs.messages[0].title, ui::messages::kNoTitle);

        // Once mended, the same window saves.
        if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText("ok");
        // setText and setPlainText replace the whole content, so the bad characters are gone;
        // inserting would have left them in place.
        if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) multi->setPlainText("ok");
        QTest::mouseClick(window.Cmd_add, Qt::LeftButton);
        // The earlier refusal leaves no state behind that would block a later save.
        QVERIFY(window.SavedEntry());
    }

    void closeWithoutSaving_data() {
        QTest::addColumn<bool>("titleBar");
        QTest::addRow("关闭") << false;
        QTest::addRow("the title bar's close box") << true;
    }
    void closeWithoutSaving() {
        QFETCH(bool, titleBar);
        FakeDialogs dialogs;
        Form2 window(DatabaseRow(kSeedEntry), dialogs);
        window.show();
        // An edit is made first, so that closing has something to discard.
        window.TXT_name->insert("changed");
        // close() takes the path of the title bar's close box, through the close event instead of
        // the button's handler.
        if (titleBar) window.close();
        else QTest::mouseClick(window.Cmd_close, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // Rejected is also the result a QDialog starts with, so this check means something only
        // together with the hidden window above.
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!window.SavedEntry());
    }

    // Neither button is a default or cancel button.
    void enterAndEscapeDoNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addRow("Enter in the name box") << int(Qt::Key_Return);
        QTest::addRow("Escape") << int(Qt::Key_Escape);
    }
    // A plain QDialog rejects on Escape and may click a push button on Enter, so this behaviour
    // has to be kept up by the window itself. The key goes to the name box, as it does when the
    // user is typing there.
    void enterAndEscapeDoNothing() {
        QFETCH(int, key);
        FakeDialogs dialogs;
        Form2 window(DatabaseRow(kSeedEntry), dialogs);
        window.show();
        QTest::keyClick(window.TXT_name, Qt::Key(key));
        QVERIFY(window.isVisible());
        QVERIFY(!window.SavedEntry());
    }

    // Opened by a double-click on the main window's lists, with the real window in between.
    void fromMainWindow_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("save");
        QTest::addColumn<std::vector<DatabaseEntry>>("expectedRows");
        // The new row goes behind the seed entry that the scratch database starts with; the seed
        // itself is not altered.
        QTest::addRow("stash row placed at (3, 5), saved with a name")
            << Page::Stash << "伊斯" << true
            << std::vector<DatabaseEntry>{kSeedEntry, {"伊斯", "1X1", "", "1000A0000500F87CEF03"}};
        // Duplicates are allowed: an identical entry is added as a second row and not merged.
        QTest::addRow("database seed saved unchanged: a second identical row")
            << Page::Database << "" << true << std::vector<DatabaseEntry>{kSeedEntry, kSeedEntry};
        QTest::addRow("closed with 关闭: the list is unchanged")
            << Page::Database << "x" << false << std::vector<DatabaseEntry>{kSeedEntry};
    }
    void fromMainWindow() {
        QFETCH(Page, page);
        QFETCH(QString, typedName);
        QFETCH(bool, save);
        QFETCH(std::vector<DatabaseEntry>, expectedRows);
        testing_support::ToolWithDialogs tool;
        // The one record carries 4C F9 in bytes 5 and 6, the seed placed at (3, 5), so the stash
        // row has to pass through the template step on saving.
        tool.Open("stash.qxs", Bytes("4A 4D 01 00  10 00 A0 00 05 4C F9 7C EF 03"));
        tool.window->ShowPage(page);

        // This has to be set up before the double-click, which does not return until the modal
        // window closes. The timer fires inside that modal loop, while the locals captured by
        // reference are still alive.
        testing_support::WhenShownModally<Form2>([&](Form2& window) {
            window.TXT_name->insert(typedName);
            QTest::mouseClick(save ? window.Cmd_add : window.Cmd_close, Qt::LeftButton);
        });
        // The handlers are called directly; they open the window on the selected row, with no
        // mouse position involved.
        if (page == Page::Stash) tool.window->LV_stash_DblClick();
        else tool.window->LV_database_DblClick();

        // By now the modal loop has ended, so the list already holds the saved row, or is
        // unchanged after 关闭.
        QCOMPARE(tool.DatabaseRows(), expectedRows);
        // The new row is not selected: the selection stays where it was.
        QCOMPARE(tool.window->SelectedRow(Page::Database), std::optional<int>(0));
    }
};

// Real widgets need a QApplication, which QTEST_MAIN creates; the guiless variant would not do.
QTEST_MAIN(DetailsWindowTest)
#include "details_window_test.moc"
