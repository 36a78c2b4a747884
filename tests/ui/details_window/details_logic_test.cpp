// The details window's decisions without its widgets: prefill, footprint entries, the new row
// and the fields the database file cannot hold.
#include <QTest>

#include "ui/details_window/details_logic.h"
#include "sample_rows.h"

using testing_support::DatabaseRow;
using testing_support::kSeedAt3_5;
using testing_support::kSeedEntry;
using testing_support::kSeedTemplate;
using testing_support::StashRow;
using core::DatabaseEntry;
using ui::DetailsFields;
using ui::Page;
using ui::SelectedItem;

namespace ui {
// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// DetailsFields. QTest::toString allocates the returned text and the test framework frees it.
char* toString(const DetailsFields& f) {
    return QTest::toString(QStringList{f.name, f.size, f.description, f.data}.join(" | "));
}
}  // namespace ui

// Table columns travel through QVariant, so these types are declared at global scope before
// addColumn and QFETCH first use them.
Q_DECLARE_METATYPE(DatabaseEntry)
Q_DECLARE_METATYPE(DetailsFields)
Q_DECLARE_METATYPE(SelectedItem)
Q_DECLARE_METATYPE(Page)

namespace {

// The seed record placed at cell (3, 5): bytes 5 and 6 are 4C and F9.



}  // namespace

// Each test slot runs once per row of the _data slot of the same name, and QFETCH looks a column
// up by its exact name. Renaming a slot or column on one side only shows up at run time, not at
// compile time.
class DetailsLogicTest final : public QObject {
    Q_OBJECT
private slots:
    void prefill_data() {
        QTest::addColumn<SelectedItem>("item");
        QTest::addColumn<DetailsFields>("expected");
        // Prefill keeps the cell bytes 4CF9; they give way to a template only in BuildNewEntry.
        QTest::addRow("stash row: its item data unchanged under 1X1")
            << StashRow(kSeedAt3_5) << DetailsFields{{}, "1X1", {}, kSeedAt3_5};
        QTest::addRow("database seed: its four fields")
            << DatabaseRow(kSeedEntry) << DetailsFields{"伊斯", "1X1", "6号符文", kSeedTemplate};
        QTest::addRow("database entry with a hand-made footprint keeps it")
            << DatabaseRow({"盾", "3X3", "", "00"}) << DetailsFields{"盾", "3X3", {}, "00"};
    }
    void prefill() {
        QFETCH(SelectedItem, item);
        QFETCH(DetailsFields, expected);
        QCOMPARE(ui::PrefillDetails(item), expected);
    }

    void sizeEntries_data() {
        const QStringList seven = {"1X1", "1X2", "1X3", "1X4", "2X2", "2X3", "2X4"};
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("one of the seven codes") << "2X3" << seven;
        QTest::addRow("a hand-made code comes last") << "3X3" << seven + QStringList{"3X3"};
        QTest::addRow("an empty footprint is kept too") << "" << seven + QStringList{""};
        // Matching is case-sensitive, so 1x1 does not count as 1X1 and becomes an eighth entry.
        QTest::addRow("codes are matched exactly") << "1x1" << seven + QStringList{"1x1"};
    }
    void sizeEntries() {
        QFETCH(QString, shown);
        QFETCH(QStringList, expected);
        QCOMPARE(ui::DetailsSizeEntries(shown), expected);
    }

    void newEntry_data() {
        QTest::addColumn<Page>("page");
        QTest::addColumn<DetailsFields>("fields");
        QTest::addColumn<DatabaseEntry>("expected");
        // The first ten characters stay, the next two become 00, the thirteenth stays, the
        // fourteenth becomes 8 and the rest stays: 1000A00005 4C F 9 7CEF03 turns into 1000A00005
        // 00 F 8 7CEF03.
        QTest::addRow("stash: the record is stored as its template")
            << Page::Stash << DetailsFields{"伊斯", "1X1", "", kSeedAt3_5}
            << DatabaseEntry{"伊斯", "1X1", "", "1000A0000500F87CEF03"};
        // With no characters to keep, only the inserted 00 and 8 are left.
        QTest::addRow("stash: emptied data becomes the template of the empty text")
            << Page::Stash << DetailsFields{"", "1X1", "", ""} << DatabaseEntry{"", "1X1", "", "008"};
        // The ten Chinese characters fill the kept part although each takes three bytes in UTF-8;
        // then AB becomes 00, C stays, D becomes 8 and EF stays.
        QTest::addRow("stash: characters, not bytes, are counted for the template")
            << Page::Stash << DetailsFields{"", "1X1", "", "一二三四五六七八九十ABCDEF"}
            << DatabaseEntry{"", "1X1", "", "一二三四五六七八九十00C8EF"};
        QTest::addRow("stash: footprint 2X3 is stored")
            << Page::Stash << DetailsFields{"", "2X3", "", kSeedTemplate}
            << DatabaseEntry{"", "2X3", "", "1000A0000500F87CEF03"};
        QTest::addRow("database: data that is not hex is stored unchanged")
            << Page::Database << DetailsFields{"伊斯", "2X3", "说明\n第二行", "不是 hex!"}
            << DatabaseEntry{"伊斯", "2X3", "说明\n第二行", "不是 hex!"};
        // The data equals that of the first stash row, so the page alone decides whether a
        // template is made.
        QTest::addRow("database: a placed record is not turned into a template")
            << Page::Database << DetailsFields{"", "1X1", "", kSeedAt3_5}
            << DatabaseEntry{"", "1X1", "", "1000A000054CF97CEF03"};
    }
    void newEntry() {
        QFETCH(Page, page);
        QFETCH(DetailsFields, fields);
        QFETCH(DatabaseEntry, expected);
        QCOMPARE(ui::BuildNewEntry(page, fields), expected);
    }

    void unstorableField_data() {
        QTest::addColumn<DatabaseEntry>("entry");
        QTest::addColumn<QString>("namedField");  // empty: the entry can be stored
        QTest::addRow("every field storable") << kSeedEntry << "";
        // Only the pair CR LF is refused; either character alone passes, even at the end of a
        // field.
        QTest::addRow("lone LF and lone CR are storable") << DatabaseEntry{"a\rb", "1X1", "一\n二", "x\r"} << "";
        QTest::addRow("| in the name") << DatabaseEntry{"a|b", "1X1", "", ""} << "名称";
        QTest::addRow("| in the footprint") << DatabaseEntry{"", "1|1", "", ""} << "占位大小";
        QTest::addRow("CR LF in the description") << DatabaseEntry{"", "1X1", "一\r\n二", ""} << "描述";
        QTest::addRow("| in the data") << DatabaseEntry{"", "1X1", "", "10|00"} << "数据";
        QTest::addRow("CR LF in the data") << DatabaseEntry{"", "1X1", "", "10\r\n00"} << "数据";
        // A TAB or another control character would split the tab-separated lists of qx7-stash.
        QTest::addRow("TAB in the description") << DatabaseEntry{"", "1X1", "一\t二", ""} << "描述";
        // The hex escape ends at the closing quote; a hex digit typed right after it would be read
        // as part of the escape.
        QTest::addRow("escape in the name") << DatabaseEntry{"a\x1B", "1X1", "", ""} << "名称";
        QTest::addRow("DEL in the data") << DatabaseEntry{"", "1X1", "", "10\x7F"} << "数据";
        // The description and the data are both unstorable here, and the description comes first.
        QTest::addRow("the first such field in window order is named")
            << DatabaseEntry{"", "1X1", "a|b", "c\r\nd"} << "描述";
    }
    void unstorableField() {
        QFETCH(DatabaseEntry, entry);
        QFETCH(QString, namedField);
        const std::optional<QString> message = ui::UnstorableFieldMessage(entry);
        if (namedField.isEmpty()) {
            QVERIFY2(!message, qPrintable(message.value_or(QString())));
        } else {
            // QVERIFY leaves the test when there is no message, which is what allows the
            // dereference below.
            QVERIFY(message);
            // Only the quoted field name at the start is fixed, so the rest of the wording may
            // change freely.
            QVERIFY2(message->startsWith("“" + namedField + "”"), qPrintable(*message));
        }
    }
};

QTEST_GUILESS_MAIN(DetailsLogicTest)
#include "details_logic_test.moc"
