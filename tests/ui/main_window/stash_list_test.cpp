// The stash list over the opened file's bytes: rows stand for records, hex is made for the rows
// shown, long records are cut in the list only, and a file past the list's cap opens like any
// other count mismatch.
#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "hex_bytes.h"
#include "main_window_fixture.h"
#include "ui/common/fonts.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::MainWindowFixture;
using ui::Page;

namespace {

// One record at (0, 0) of the given size: a signature, then bytes that hold no other.
std::vector<std::uint8_t> OneRecordStash(std::size_t recordSize) {
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, 0x01, 0x00, 0x10, 0x00, 0xA0, 0x00, 0x05, 0x00, 0xF8};
    bytes.resize(4 + recordSize, 0xAB);
    return bytes;
}

std::string HexOf(std::span<const std::uint8_t> bytes) {
    std::string hex;
    core::AppendHex(bytes, hex);
    return hex;
}

}  // namespace

class StashListTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void longRecordsAreCutInTheListOnly_data() {
        QTest::addColumn<int>("recordSize");
        QTest::addColumn<bool>("cut");
        QTest::addRow("2 KiB exactly: shown whole") << 2048 << false;
        QTest::addRow("one byte more: cut") << 2049 << true;
        QTest::addRow("a megabyte: cut") << (1 << 20) << true;
    }
    void longRecordsAreCutInTheListOnly() {
        QFETCH(int, recordSize);
        QFETCH(bool, cut);
        MainWindowFixture f;
        const std::vector<std::uint8_t> bytes = OneRecordStash(static_cast<std::size_t>(recordSize));
        f.Open("long.qxs", bytes);
        const std::string whole = HexOf(std::span(bytes).subspan(4));

        const QString shown = f.window->StashRows().data(f.window->StashRows().index(0, 2), Qt::DisplayRole).toString();
        const QString expected = cut ? QString::fromStdString(whole.substr(0, 4096)) + QStringLiteral("…")
                                     : QString::fromStdString(whole);
        QCOMPARE(shown, expected);

        f.window->Cmd_copy_Click();
        QCOMPARE(f.dialogs.clipboard.back(), QString::fromStdString(whole));
        f.window->LV_stash_DblClick();
        QCOMPARE(f.launcher.details.back().stashItemHex, QString::fromStdString(whole));
    }

    // After rows are deleted, every command still takes the record its row stands for.
    void commandsFollowRecordsAfterDeletes() {
        MainWindowFixture f;
        // Records at (0, 0), (8, 2) and (3, 5).
        const auto bytes = testing_support::Bytes(
            "4A 4D 03 00  10 00 A0 00 05 00 F8  10 00 A0 00 05 A0 F8 7C  10 00 A0 00 05 4C F9 7C EF 03");
        f.Open("three.qxs", bytes);
        QAbstractItemModelTester tester(&f.window->StashRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.window->Cmd_del_Click();  // the first row goes
        QCOMPARE(f.StashRowCount(), 2);
        QCOMPARE(f.window->StashRows().RecordAt(0), std::size_t(1));
        QCOMPARE(f.window->StashRows().RowOf(0), std::nullopt);
        QCOMPARE(f.window->StashRows().RowOf(2), std::optional<int>(1));

        f.window->LV_stash->selectRow(1);
        f.window->Cmd_copy_Click();
        QCOMPARE(f.dialogs.clipboard.back(), QStringLiteral("1000A000054CF97CEF03"));
        f.launcher.importAnswer = [](const ui::ImportRequest&) { return false; };
        f.window->Cmd_insert_Click();
        QCOMPARE(f.launcher.imports.back().item.stashItemHex, QStringLiteral("1000A000054CF97CEF03"));
        QCOMPARE(f.window->Pic_stash->Marks().size(), std::size_t(3));  // deleting draws nothing
    }

    void aFilePastTheCapIsAFormatErrorWithEveryCellMarked() {
        MainWindowFixture f;
        // 40,000 records of 7 bytes, passing through all 16 x 12 decoded cells.
        std::vector<std::uint8_t> bytes = {0x4A, 0x4D, 0xFF, 0x7F};
        for (int i = 0; i < 40000; ++i) {
            std::uint8_t record[7] = {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
            core::EncodePosition(record, i % 16, (i / 16) % 12);
            bytes.insert(bytes.end(), std::begin(record), std::end(record));
        }
        f.Open("many.qxs", bytes);
        QCOMPARE(f.LastMessage(), QStringLiteral("格式错误"));
        QCOMPARE(f.StashRowCount(), 0);
        QCOMPARE(f.window->Pic_stash->Marks().size(), std::size_t(16 * 12));
        QVERIFY(!f.window->Cmd_clear->isEnabled());
    }
};

QTEST_MAIN(StashListTest)
#include "stash_list_test.moc"
