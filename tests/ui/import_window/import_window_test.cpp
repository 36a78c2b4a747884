// The import window through its widgets: layout, prefill, capacity, the count limit and the
// confirm command on real files.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "core/files/qt_path.h"
#include "dialog_driving.h"
#include "hex_bytes.h"
#include "scratch_dir.h"
#include "ui/common/messages.h"
#include "ui/common/twips.h"
#include "ui/import_window/import_logic.h"
#include "ui/import_window/import_window.h"
#include "sample_rows.h"

using testing_support::DatabaseRow;
using testing_support::kSeedAt3_5;
using testing_support::StashRow;
using core::ImportRefusal;
using testing_support::Bytes;
using testing_support::FakeDialogs;
using testing_support::Entries;
using testing_support::Pick;
using testing_support::TabOrder;
using testing_support::ReadBytes;
using testing_support::ScratchDir;
using ui::Form3;
using ui::ImportRequest;
using ui::Page;
using ui::SelectedItem;

using ByteVector = std::vector<std::uint8_t>;
// Works Form3 as a user would, by picks, typed keys and clicks, and compares its fields, its
// messages and the bytes of the stash file with what is expected. The tests build a window of
// their own from a request; those on files point it at a stash in a scratch directory or a small
// mount, while the free-place tests put callbacks in the request. FakeDialogs records the messages
// instead of showing them and is declared before the window so that it outlives it. Picks come
// before typed counts, because a pick resets the count. The metatype declarations let these two
// types be columns of Qt Test's data tables.
Q_DECLARE_METATYPE(ByteVector)
Q_DECLARE_METATYPE(SelectedItem)

namespace {


// Without a path the window has no stash file behind it, which is enough for tests that do not
// confirm or that supply their own confirm callback.
ImportRequest Request(const SelectedItem& item, const QString& path = QString()) { return ImportRequest{item, path}; }

// Types text over the whole count box, as a user who selects it all and types.
void TypeCount(Form3& window, const QString& text) {
    // The first key replaces the selection and the rest follow it. The limit is applied while
    // typing, so the box may already hold something other than the text when this returns.
    window.TXT_num->selectAll();
    QTest::keyClicks(window.TXT_num, text);
}

// Footprint and start cell, picked in the window's lists in this order.
void PickPlace(Form3& window, const QString& size, int x, int y) {
    // Any of these picks puts the count back to the limit, so a test that wants its own count
    // calls TypeCount after this.
    Pick(window.Combo_size, size);
    Pick(window.Combo_X, QString::number(x));
    Pick(window.Combo_Y, QString::number(y));
}

}  // namespace

class ImportWindowTest final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs layout once for each row added here. The rectangles are x, y, width and height
    // in twips, 1440 to the inch, so 120 is 8 pixels at 96 DPI. An empty caption stands for a
    // control that has no caption text.
    void layout_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        QTest::addRow("Label1") << "Label1" << "导入位置：" << QRect(120, 120, 1095, 255);
        QTest::addRow("Label2") << "Label2" << "X:" << QRect(120, 480, 375, 255);
        QTest::addRow("Combo_X") << "Combo_X" << "" << QRect(720, 480, 855, 300);
        QTest::addRow("Label3") << "Label3" << "Y:" << QRect(1920, 480, 495, 255);
        QTest::addRow("Combo_Y") << "Combo_Y" << "" << QRect(2400, 480, 975, 300);
        QTest::addRow("Label4") << "Label4" << "导入数量：" << QRect(120, 1800, 1095, 255);
        QTest::addRow("Label5") << "Label5" << "占位：" << QRect(120, 1080, 735, 375);
        QTest::addRow("Combo_size") << "Combo_size" << "" << QRect(1320, 1080, 1575, 300);
        QTest::addRow("Cmd_insert") << "Cmd_insert" << "导入" << QRect(360, 4320, 1215, 375);
        QTest::addRow("Label6") << "Label6" << "导入数据：" << QRect(120, 2280, 1095, 255);
        QTest::addRow("TXT_data") << "TXT_data" << "" << QRect(240, 2760, 2895, 1215);
        QTest::addRow("TXT_num") << "TXT_num" << "" << QRect(1440, 1680, 1455, 375);
        QTest::addRow("Cmd_close") << "Cmd_close" << "关闭" << QRect(2040, 4320, 1215, 375);
    }
    void layout() {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5)), dialogs);
        testing_support::VerifyControl(window, control, caption, twips);
    }

    void window() {
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5)), dialogs);
        QCOMPARE(window.windowTitle(), QStringLiteral("导入共享仓库"));
        // Minimum and maximum are the same, so the window cannot be resized.
        QCOMPARE(window.minimumSize(), QSize(235, 323));
        QCOMPARE(window.maximumSize(), QSize(235, 323));
        // The mask joins both hints, so the check fails if either button is there.
        QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QStringList digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        QCOMPARE(Entries(window.Combo_X), digits);
        QCOMPARE(Entries(window.Combo_Y), digits);
        QCOMPARE(Entries(window.Combo_size), (QStringList{"1X1", "1X2", "1X3", "1X4", "2X2", "2X3", "2X4"}));
        // The walk starts at Combo_X, and the order is not that of the places on screen:
        // Cmd_insert comes before the two text boxes, and Chk_free is last.
        QCOMPARE(TabOrder(&window, "Combo_X"),
                 (QStringList{"Combo_X", "Combo_Y", "Combo_size", "Cmd_insert", "TXT_data", "TXT_num", "Cmd_close", "Chk_free"}));
    }

    void prefill_data() {
        QTest::addColumn<SelectedItem>("item");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("data");
        // A stash row gives its record with the position set back to (0, 0), bytes 5 and 6 being
        // 00 F8, so that copies can be placed from there.
        QTest::addRow("stash row: 1X1 from (0, 0), 100, its template")
            << StashRow(kSeedAt3_5) << "1X1" << "100" << "1000A0000500F87CEF03";
        // A database entry is taken as it stands: bytes 5 and 6 keep 4C F9, the cell (3, 5),
        // though the lists start at (0, 0). 25 is 5 copies across times 5 down.
        QTest::addRow("database entry 2X2: 25, its data exactly")
            << DatabaseRow("2X2", "1000A000054CF97CEF03") << "2X2" << "25" << "1000A000054CF97CEF03";
        // 3X3 is not among the seven entries of Combo_size, so the window falls back to 1X1 and
        // its limit of 100. The one-byte data is shown all the same; it is judged at the confirm.
        QTest::addRow("database entry of a hand-made footprint: 1X1")
            << DatabaseRow("3X3", "00") << "1X1" << "100" << "00";
    }
    void prefill() {
        QFETCH(SelectedItem, item);
        QFETCH(QString, size);
        QFETCH(QString, count);
        QFETCH(QString, data);
        FakeDialogs dialogs;
        Form3 window(Request(item), dialogs);
        QCOMPARE(window.Combo_size->currentText(), size);
        QCOMPARE(window.Combo_X->currentText(), QStringLiteral("0"));
        QCOMPARE(window.Combo_Y->currentText(), QStringLiteral("0"));
        QCOMPARE(window.TXT_num->text(), count);
        QCOMPARE(window.TXT_data->toPlainText(), data);
    }

    void capacity_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("count");
        // The limit is whole copies across times whole copies down on the 10 by 10 grid, with the
        // remainder lost: 1X3 gives 10 * 3 = 30 and leaves a row over, 2X4 gives 5 * 2 = 10.
        const std::pair<const char*, int> fromTopLeft[] = {{"1X1", 100}, {"1X2", 50}, {"1X3", 30}, {"1X4", 20},
                                                           {"2X2", 25},  {"2X3", 15}, {"2X4", 10}};
        for (const auto& [size, count] : fromTopLeft) QTest::addRow("%s from (0, 0)", size) << size << 0 << 0 << count;
        // Columns 3 to 9 hold 7 copies, and rows 4 to 9 hold two bands of three: 7 * 2 = 14. The
        // second band starts at column 3 again; from column 0 the answer would be 17.
        QTest::addRow("1X3 from (3, 4)") << "1X3" << 3 << 4 << 14;
        // Column 9 is the last one and the copy is two wide. A limit of 0 is a valid state, and
        // the box shows it as 0.
        QTest::addRow("2X2 from column 9: none fit") << "2X2" << 9 << 0 << 0;
        QTest::addRow("1X4 from row 7: none fit") << "1X4" << 0 << 7 << 0;
        QTest::addRow("1X1 from (9, 9): one") << "1X1" << 9 << 9 << 1;
    }
    void capacity() {
        QFETCH(QString, size);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, count);
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5)), dialogs);
        PickPlace(window, size, x, y);
        QCOMPARE(window.MaxCount(), count);
        // The picks alone must bring the box to the limit, as nothing is typed here.
        QCOMPARE(window.TXT_num->text(), QString::number(count));
    }

    void countLimit_data() {
        QTest::addColumn<QString>("size");      // from column 9 when "2X2", so that nothing fits
        QTest::addColumn<QString>("typed");     // typed over the whole box
        QTest::addColumn<int>("backspaces");    // pressed afterwards
        QTest::addColumn<QString>("expected");
        QTest::addRow("a smaller number stays") << "1X1" << "42" << 0 << "42";
        QTest::addRow("0 stays: there is no lower limit") << "1X1" << "0" << 0 << "0";
        // The text is compared by its value but kept as typed, not rewritten as 7.
        QTest::addRow("leading zeros stay") << "1X1" << "007" << 0 << "007";
        QTest::addRow("the limit itself stays") << "1X1" << "100" << 0 << "100";
        // The keys arrive one by one: 1 and 15 are within the limit, and the last 0 makes 150,
        // which is replaced by 100.
        QTest::addRow("above the limit: the limit comes back") << "1X1" << "150" << 0 << "100";
        QTest::addRow("a letter brings the limit back") << "1X1" << "a" << 0 << "100";
        QTest::addRow("a minus sign brings the limit back") << "1X1" << "-" << 0 << "100";
        QTest::addRow("a blank brings the limit back") << "1X1" << " " << 0 << "100";
        QTest::addRow("deleting a digit leaves the rest") << "1X1" << "42" << 1 << "4";
        // Backspace empties the box, and an empty box counts as no number. In the row before, 42
        // becomes 4, which is still a number within the limit.
        QTest::addRow("deleting the last digit brings the limit back") << "1X1" << "5" << 1 << "100";
        // From column 9 the limit is 0, so 3 is already above it.
        QTest::addRow("nothing fits: any number turns back into 0") << "2X2" << "3" << 0 << "0";
    }
    void countLimit() {
        QFETCH(QString, size);
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        QFETCH(QString, expected);
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5)), dialogs);
        // Picked before typing, since the pick itself would overwrite the typed count.
        if (size == "2X2") PickPlace(window, size, 9, 0);
        TypeCount(window, typed);
        for (int i = 0; i < backspaces; ++i) QTest::keyClick(window.TXT_num, Qt::Key_Backspace);
        QCOMPARE(window.TXT_num->text(), expected);
    }

    // Focus on the count box, by click or by key, selects the count, so typing replaces it.
    void countSelectedOnFocus_data() {
        QTest::addColumn<bool>("byClick");
        QTest::addRow("click") << true;
        QTest::addRow("keyboard") << false;
    }
    void countSelectedOnFocus() {
        QFETCH(bool, byClick);
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5)), dialogs);
        window.show();
        // A widget gets keyboard focus only in an active window, so the test waits for that before
        // it moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus has to start elsewhere, or the count box might have it already and get no
        // focus event.
        window.TXT_data->setFocus();
        if (byClick) {
            QTest::mouseClick(window.TXT_num, Qt::LeftButton, {}, window.TXT_num->rect().center());
        } else {
            window.TXT_num->setFocus(Qt::TabFocusReason);
        }
        // Polls while events are handled, so a selection made shortly after the focus event is
        // accepted too.
        QTRY_COMPARE(window.TXT_num->selectedText(), QStringLiteral("100"));
        QTest::keyClicks(window.TXT_num, "7");
        QCOMPARE(window.TXT_num->text(), QStringLiteral("7"));
    }

    // Every pick in any of the three lists replaces a typed count by the new limit.
    void pickAfterTyping_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("count");
        // The new limits all differ from the typed 7: 1X2 gives 10 * 5 = 50, column 5 leaves 5 *
        // 10 = 50, and row 1 leaves 10 * 9 = 90.
        QTest::addRow("footprint") << "Combo_size" << "1X2" << "50";
        QTest::addRow("column") << "Combo_X" << "5" << "50";
        QTest::addRow("row") << "Combo_Y" << "1" << "90";
    }
    void pickAfterTyping() {
        QFETCH(QString, list);
        QFETCH(QString, entry);
        QFETCH(QString, count);
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5)), dialogs);
        TypeCount(window, "7");
        QCOMPARE(window.TXT_num->text(), QStringLiteral("7"));
        Pick(window.findChild<QComboBox*>(list), entry);
        QCOMPARE(window.TXT_num->text(), count);
    }

    // The confirm command on a real stash file. A refused import leaves the file as it was
    // and the window open; a completed one closes the window.
    void confirm_data() {
        // An empty expected file is a marker for "as before", not for a file of no bytes; confirm
        // puts the starting stash in its place.
        QTest::addColumn<ByteVector>("stash");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("count");
        QTest::addColumn<ByteVector>("expected");  // the file afterwards; empty: unchanged
        QTest::addColumn<QString>("message");      // empty: none

        const QString seed = "1000A0000500F87CEF03";
        const ByteVector empty = Bytes("4A 4D 00 00");
        // The header count goes from 0 to 2, and the second copy has 04 in byte 5 for column 1.
        QTest::addRow("two copies of the seed from (0, 0)")
            << empty << seed << "1X1" << 0 << 0 << "2"
            << Bytes("4A 4D 02 00  10 00 A0 00 05 00 F8 7C EF 03  10 00 A0 00 05 04 F8 7C EF 03") << "";
        // 8 * 4 + 2 * 64 = 160, which is A0 and fits in byte 5, so nothing is carried over.
        QTest::addRow("a copy at (8, 2): byte 5 A0, byte 6 unchanged")
            << empty << seed << "1X1" << 8 << 2 << "1" << Bytes("4A 4D 01 00  10 00 A0 00 05 A0 F8 7C EF 03") << "";
        // 3 * 4 + 9 * 64 = 588, or 24C in hex: 4C stays in byte 5, and the 2 is added to byte 6,
        // F8 becoming FA.
        QTest::addRow("a copy at (3, 9): byte 5 4C, byte 6 raised by 2")
            << empty << seed << "1X1" << 3 << 9 << "1" << Bytes("4A 4D 01 00  10 00 A0 00 05 4C FA 7C EF 03") << "";
        QTest::addRow("lower-case digits are read") << empty << seed.toLower() << "1X1" << 0 << 0 << "1"
                                                    << Bytes("4A 4D 01 00  10 00 A0 00 05 00 F8 7C EF 03") << "";
        // Zero copies is a completed import, not a refusal: the file keeps its bytes, Inserted()
        // is true and no message appears.
        QTest::addRow("none fit: nothing is added, yet the window closes")
            << empty << seed << "2X2" << 9 << 0 << "0" << ByteVector{} << "";

        // Builds the full text of a refusal from its reason. The result of RefusalMessage is
        // dereferenced, so use this just for reasons that have a text; the silent odd-length row
        // passes an empty message instead.
        const auto refused = [](ImportRefusal why) { return *ui::RefusalMessage(why) + "\n未导入，文件保持不变。"; };
        // 19 of the 20 digits leave half a byte at the end. The window stays open and says
        // nothing.
        QTest::addRow("odd length: silent") << empty << seed.left(19) << "1X1" << 0 << 0 << "1" << ByteVector{} << "";
        // Still 20 characters, so the odd-length case does not hide the bad digit.
        QTest::addRow("not hex") << empty << seed.left(18) + "G3" << "1X1" << 0 << 0 << "1" << ByteVector{}
                                 << refused(ImportRefusal::NotHex);
        // The line break and the 0 make 22 characters, an even number, so this too gets as far as
        // the check of the digits.
        QTest::addRow("a line break is not hex") << empty << seed + "\n0" << "1X1" << 0 << 0 << "1" << ByteVector{}
                                                 << refused(ImportRefusal::NotHex);
        // 12 digits are six bytes, so byte 6, which takes the carry from the row, is not there.
        QTest::addRow("shorter than seven bytes") << empty << "100000000008" << "1X1" << 0 << 0 << "1" << ByteVector{}
                                                  << refused(ImportRefusal::TooShort);
        // The first two bytes are swapped, so the file no longer starts with 4A 4D. The window was
        // already open on that path, and the file is judged when the import is confirmed.
        QTest::addRow("the file is no stash any more") << Bytes("4D 4A 00 00") << seed << "1X1" << 0 << 0 << "1"
                                                       << ByteVector{} << refused(ImportRefusal::NotAStash);
        // FF 7F, low byte first, is 32767, the highest count a signed 16-bit number holds, so not
        // even one more record is taken.
        QTest::addRow("the stash is full") << Bytes("4A 4D FF 7F") << seed << "1X1" << 0 << 0 << "1" << ByteVector{}
                                           << refused(ImportRefusal::RecordCountFull);
        // Row 4 is the first to carry: 4 * 64 = 256 leaves 00 in byte 5 and adds 1 to byte 6,
        // which is FF here and has no room for it.
        QTest::addRow("byte 6 would overflow in row 4") << empty << "1000A0000500FF7CEF03" << "1X1" << 0 << 4 << "1"
                                                        << ByteVector{} << refused(ImportRefusal::RowByteOverflow);
        // The data is good hex and long enough, but it starts with 20 where the seed starts with
        // 10, so a stash with it in could not be read back as records.
        QTest::addRow("the data is no record start") << empty << "2000A0000500F87CEF03" << "1X1" << 0 << 0 << "1"
                                                     << ByteVector{} << refused(ImportRefusal::WouldBreakStash);
    }
    void confirm() {
        QFETCH(ByteVector, stash);
        QFETCH(QString, data);
        QFETCH(QString, size);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, count);
        QFETCH(ByteVector, expected);
        QFETCH(QString, message);
        ScratchDir dir;
        const auto path = dir.Write("stash.qxs", stash);
        FakeDialogs dialogs;
        // The data goes in as a database entry because that kind is prefilled unchanged, so
        // malformed text reaches the confirm as the row has it.
        Form3 window(Request(DatabaseRow("1X1", data.toStdString()), core::files::ToQString(path)), dialogs);
        window.show();
        PickPlace(window, size, x, y);
        TypeCount(window, count);
        // Makes sure the limit did not replace the count before the confirm; otherwise the row
        // would test another number.
        QCOMPARE(window.TXT_num->text(), count);

        QTest::mouseClick(window.Cmd_insert, Qt::LeftButton);

        // An empty message alone does not mean success, since odd-length data is refused silently;
        // the length tells the two apart.
        const bool written = message.isEmpty() && data.size() % 2 == 0;
        QCOMPARE(ReadBytes(path), expected.empty() ? stash : expected);
        QCOMPARE(window.Inserted(), written);
        QCOMPARE(window.isVisible(), !written);
        if (message.isEmpty()) {
            QVERIFY(dialogs.messages.empty());
        } else {
            // Comes before the indexing below: a failed QCOMPARE ends the test, so messages[0] is
            // not read from an empty list.
            QCOMPARE(dialogs.messages.size(), std::size_t{1});
            QCOMPARE(dialogs.messages[0].text, message);
            QCOMPARE(dialogs.messages[0].title, ui::messages::kNoTitle);
        }
    }

    void stashFileGone() {
        ScratchDir dir;
        // The directory exists but the file was not created, so opening it is what fails. The last
        // check makes sure that the confirm did not create it.
        const auto path = dir.Path() / "gone.qxs";
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5), core::files::ToQString(path)), dialogs);
        window.show();
        QTest::mouseClick(window.Cmd_insert, Qt::LeftButton);
        QVERIFY(window.isVisible());
        QVERIFY(!window.Inserted());
        QCOMPARE(dialogs.messages.size(), std::size_t{1});
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("文件不存在"));
        QCOMPARE(dialogs.messages[0].title, ui::messages::kNoTitle);
        QVERIFY(!std::filesystem::exists(path));
    }

    void writeFails() {
        std::string whyNot;
        std::optional<testing_support::TmpfsMount> mount = testing_support::TmpfsMount::Create(whyNot);
        // The mount cannot be made on every system, so the test is skipped with the reason given
        // rather than failed.
        if (!mount) QSKIP(whyNot.c_str());
        const ByteVector stash = Bytes("4A 4D 00 00");
        const auto path = mount->Path() / "stash.qxs";
        {
            // The inner block closes the stream, so the bytes are written out before the mount
            // turns read-only.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(stash.data()), static_cast<std::streamsize>(stash.size()));
        }
        QVERIFY(mount->MakeReadOnly());
        FakeDialogs dialogs;
        const QString shownPath = core::files::ToQString(path);
        Form3 window(Request(StashRow(kSeedAt3_5), shownPath), dialogs);
        window.show();
        TypeCount(window, "3");
        QTest::mouseClick(window.Cmd_insert, Qt::LeftButton);

        QVERIFY(window.isVisible());
        QVERIFY(!window.Inserted());
        QCOMPARE(ReadBytes(path), stash);
        QCOMPARE(dialogs.messages.size(), std::size_t{1});
        // The text between the path and the closing sentence is not compared, just the start and
        // the end around it.
        QVERIFY2(dialogs.messages[0].text.startsWith("无法导入到共享仓库：" + shownPath + "\n"),
                 qPrintable(dialogs.messages[0].text));
        QVERIFY2(dialogs.messages[0].text.endsWith("\n文件保持不变。"), qPrintable(dialogs.messages[0].text));
    }

    void closeWithoutImporting_data() {
        QTest::addColumn<bool>("titleBar");
        QTest::addRow("关闭") << false;
        QTest::addRow("the title bar's close box") << true;
    }
    void closeWithoutImporting() {
        QFETCH(bool, titleBar);
        ScratchDir dir;
        const ByteVector stash = Bytes("4A 4D 00 00");
        const auto path = dir.Write("stash.qxs", stash);
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5), core::files::ToQString(path)), dialogs);
        window.show();
        // Both ways out must leave the same state: window hidden, nothing inserted, file
        // unchanged.
        if (titleBar) window.close();
        else QTest::mouseClick(window.Cmd_close, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.Inserted());
        QCOMPARE(ReadBytes(path), stash);
    }

    // Neither button is a default or cancel button.
    void enterAndEscapeDoNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addRow("Enter in the count box") << int(Qt::Key_Return);
        QTest::addRow("Escape") << int(Qt::Key_Escape);
    }
    void enterAndEscapeDoNothing() {
        QFETCH(int, key);
        ScratchDir dir;
        const ByteVector stash = Bytes("4A 4D 00 00");
        const auto path = dir.Write("stash.qxs", stash);
        FakeDialogs dialogs;
        Form3 window(Request(StashRow(kSeedAt3_5), core::files::ToQString(path)), dialogs);
        window.show();
        // Both keys go to the count box, so Escape too is tried from where the user types.
        QTest::keyClick(window.TXT_num, Qt::Key(key));
        QVERIFY(window.isVisible());
        QVERIFY(!window.Inserted());
        QCOMPARE(ReadBytes(path), stash);
    }

    // "只放在空位": the count box and the plan take only the free places the main window names,
    // in its order; unchecked again, everything is as the plain planner has it.
    void onlyFreePlaces() {
        FakeDialogs dialogs;
        ImportRequest request = Request(DatabaseRow("2X2", "1000A0000500F87CEF03"));
        std::vector<std::tuple<int, int, int, int>> asked;  // footprint and start cell
        // Notes what the window asks for and answers with the same three cells whatever the
        // question, so the limit and the order checked below can come from nowhere else.
        request.freePlaces = [&](core::Footprint size, int x, int y) {
            asked.emplace_back(size.ItemW, size.ItemH, x, y);
            return std::vector<core::Cell>{{4, 0}, {0, 2}, {8, 8}};
        };
        bool confirmedFreeOnly = false;
        int confirmedCount = -1;
        // Stands in for writing the file, as the request has no path. It reports no refusal and,
        // in its last field, one copy that found no place.
        request.confirm = [&](std::string_view, core::Footprint, int, int, int count, bool freeOnly) {
            confirmedFreeOnly = freeOnly;
            confirmedCount = count;
            return core::ApplyImportResult{ImportRefusal::None, {}, false, {}, 1};
        };
        Form3 window(request, dialogs);
        window.show();
        QCOMPARE(window.TXT_num->text(), QStringLiteral("25"));
        // The count is the plain 25 even though the request offers free places, because Chk_free
        // starts unchecked.
        QVERIFY(asked.empty());  // not asked while unchecked

        window.Chk_free->click();
        // One click asks once, with the footprint 2 by 2 and the start cell (0, 0). The limit is
        // then the number of cells returned.
        QCOMPARE(asked, (std::vector<std::tuple<int, int, int, int>>{{2, 2, 0, 0}}));
        QCOMPARE(window.MaxCount(), 3);
        QCOMPARE(window.TXT_num->text(), QStringLiteral("3"));
        TypeCount(window, QStringLiteral("2"));
        std::vector<std::pair<int, int>> cells;
        const std::optional<core::ImportPlan> plan = window.CurrentPlan();
        QVERIFY(plan);
        for (const core::Cell& cell : plan->Cells) cells.emplace_back(cell.X, cell.Y);
        // A count below the limit takes the first cells of the list in the order given, so (8, 8)
        // drops out.
        QCOMPARE(cells, (std::vector<std::pair<int, int>>{{4, 0}, {0, 2}}));
        TypeCount(window, QStringLiteral("9"));
        // 9 is above the new limit of 3, which comes back; this 3 is the count the confirm
        // receives.
        QCOMPARE(window.TXT_num->text(), QStringLiteral("3"));

        // One of three found no place when written: said, and the window closes on what was imported.
        QTest::mouseClick(window.Cmd_insert, Qt::LeftButton);
        QVERIFY(confirmedFreeOnly);
        QCOMPARE(confirmedCount, 3);
        // 3 asked for less 1 without a place gives 2 imported. The import still counts as done, so
        // Inserted() is true.
        QCOMPARE(dialogs.messages.back().text, QStringLiteral("已导入2件，1件因无空位未导入"));
        QVERIFY(window.Inserted());
    }

    void uncheckedPlansAsThePlainPlanner() {
        FakeDialogs dialogs;
        ImportRequest request = Request(DatabaseRow("1X3", "1000A0000500F87CEF03"));
        // Offers a single cell, so a window that went on using the free places after the second
        // click would show a limit of 1 instead of 14.
        request.freePlaces = [](core::Footprint, int, int) { return std::vector<core::Cell>{{0, 0}}; };
        Form3 window(request, dialogs);
        PickPlace(window, "1X3", 3, 4);
        // The first click checks the box and the second unchecks it, so the test covers the way
        // back and not just the starting state.
        window.Chk_free->click();
        window.Chk_free->click();
        QCOMPARE(window.MaxCount(), 14);
        const std::optional<core::ImportPlan> plan = window.CurrentPlan();
        QVERIFY(plan);
        // Repeats the size, start cell and limit set above, and the two lists must agree cell by
        // cell, order included.
        const std::vector<core::Cell> described = core::PlaceCopies({1, 3}, 3, 4, 14);
        // The lengths are compared first, since the loop indexes both lists by the length of one.
        QCOMPARE(plan->Cells.size(), described.size());
        for (std::size_t i = 0; i < described.size(); ++i) {
            QCOMPARE(plan->Cells[i].X, described[i].X);
            QCOMPARE(plan->Cells[i].Y, described[i].Y);
        }
    }
};

// Expands to a main() that runs this class, so the file is built as a test program of its own.
QTEST_MAIN(ImportWindowTest)
#include "import_window_test.moc"
