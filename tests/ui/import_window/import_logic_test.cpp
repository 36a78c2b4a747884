// The import window's decisions without its widgets: prefill, and what the confirm command
// makes of each outcome of the import.
#include <QSet>
#include <QTest>

#include "ui/common/messages.h"
#include "ui/import_window/import_logic.h"
#include "sample_rows.h"

using testing_support::DatabaseRow;
using testing_support::StashRow;
using core::ApplyImportResult;
using core::ImportRefusal;
using core::files::FileError;
using core::files::FileErrorKind;
using ui::ImportPrefill;
using ui::Page;
using ui::SelectedItem;

// QFETCH and addColumn need these types known to QVariant; ImportRefusal and the others are
// declared once, at global scope.
Q_DECLARE_METATYPE(ApplyImportResult)
Q_DECLARE_METATYPE(ImportPrefill)
Q_DECLARE_METATYPE(ImportRefusal)
Q_DECLARE_METATYPE(SelectedItem)

namespace ui {
// Lets a failed QCOMPARE print both fields; it is found through the namespace of ImportPrefill.
char* toString(const ImportPrefill& p) { return QTest::toString(p.size + " | " + p.data); }
}  // namespace ui

namespace {


struct NamedRefusal {
    ImportRefusal refusal;
    const char* name;
};
// The list is kept by hand: a new ImportRefusal value that is not added here is skipped by both
// tests that loop over it.
const NamedRefusal kEveryRefusal[] = {
    {ImportRefusal::None, "None"},
    {ImportRefusal::OddLength, "OddLength"},
    {ImportRefusal::NotHex, "NotHex"},
    {ImportRefusal::TooShort, "TooShort"},
    {ImportRefusal::CountOutOfRange, "CountOutOfRange"},
    {ImportRefusal::NotAStash, "NotAStash"},
    {ImportRefusal::RecordCountFull, "RecordCountFull"},
    {ImportRefusal::RowByteOverflow, "RowByteOverflow"},
    {ImportRefusal::WouldBreakStash, "WouldBreakStash"},
};

// DescribeConfirm puts this behind each refusal that has a message; the leading line break sets it
// on a line of its own.
const QString kUnchanged = QStringLiteral("\n未导入，文件保持不变。");

}  // namespace

class ImportLogicTest final : public QObject {
    Q_OBJECT
private slots:
    void prefill_data() {
        QTest::addColumn<SelectedItem>("item");
        QTest::addColumn<ImportPrefill>("expected");
        // Unlike the details window, the import window makes the template already at prefill: 4CF9
        // becomes 00F8.
        QTest::addRow("stash row placed at (3, 5): 1X1 and its template")
            << StashRow("1000A000054CF97CEF03") << ImportPrefill{"1X1", "1000A0000500F87CEF03"};
        // The four characters all fall in the kept part, and 00 and 8 are added behind them: 1000
        // + 00 + 8.
        QTest::addRow("stash row too short for a template: the rule applied literally")
            << StashRow("1000") << ImportPrefill{"1X1", "1000008"};
        // The placed cell 4CF9 and even the trailing " x" survive, since database data is passed
        // on as it is.
        QTest::addRow("database row 2X2: its data exactly, no template")
            << DatabaseRow("2X2", "1000A000054CF97CEF03 x") << ImportPrefill{"2X2", "1000A000054CF97CEF03 x"};
        // The details window would add 3X3 as an eighth entry; here an unknown footprint falls
        // back to 1X1 and the data is untouched.
        QTest::addRow("database row of a hand-made footprint starts at 1X1")
            << DatabaseRow("3X3", "00") << ImportPrefill{"1X1", "00"};
        QTest::addRow("database row without a footprint starts at 1X1") << DatabaseRow("", "00")
                                                                       << ImportPrefill{"1X1", "00"};
    }
    void prefill() {
        QFETCH(SelectedItem, item);
        QFETCH(ImportPrefill, expected);
        QCOMPARE(ui::PrefillImport(item), expected);
    }

    // Every refusal but odd length has a message of its own.
    void refusalMessages() {
        QSet<QString> seen;
        for (const auto& [refusal, name] : kEveryRefusal) {
            const std::optional<QString> message = ui::RefusalMessage(refusal);
            // None needs no message because nothing was refused, while OddLength is a real refusal
            // that stays silent. The comparison below works both ways: a silent value with a
            // message fails as well.
            const bool silent = refusal == ImportRefusal::None || refusal == ImportRefusal::OddLength;
            QCOMPARE(message.has_value(), !silent);
            if (!message) continue;
            QVERIFY(!message->isEmpty());
            // On a repeated text the name printed is that of the later refusal in the list.
            QVERIFY2(!seen.contains(*message), name);
            seen.insert(*message);
        }
    }

    void confirm_data() {
        QTest::addColumn<ApplyImportResult>("result");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("message");  // empty: none
        QTest::addRow("written") << ApplyImportResult{ImportRefusal::None, {}} << true << "";
        // A refusal of None is not enough for success: a file error also leaves the import
        // uncompleted. The message is the fixed text for NotFound, without the path or the error's
        // own English text.
        QTest::addRow("the stash file is gone")
            << ApplyImportResult{ImportRefusal::None, FileError{FileErrorKind::NotFound, "No such file"}} << false
            << "文件不存在";
        const FileError readOnly{FileErrorKind::WriteFailed, "Read-only file system", core::files::FileErrorCause::ReadOnlyFileSystem};
        // The middle line comes from the cause ReadOnlyFileSystem, not from the English text in
        // the error.
        QTest::addRow("the write failed: path and reason")
            << ApplyImportResult{ImportRefusal::None, readOnly} << false
            << "无法导入到共享仓库：/s/a.qxs\n磁盘或文件夹是只读的\n文件保持不变。";
        // The error is the same as in the row above, but a text supplied with the result replaces
        // the composed message entirely, path included.
        QTest::addRow("the write path knows more: told as it says")
            << ApplyImportResult{ImportRefusal::None, readOnly, false, "写入中途失败，已写回原来的内容，文件与修改前相同。"}
            << false << "写入中途失败，已写回原来的内容，文件与修改前相同。";
        QTest::addRow("odd length: silent") << ApplyImportResult{ImportRefusal::OddLength, {}} << false << "";
        // The expected text is built from RefusalMessage itself, so these rows check the added
        // ending and the uncompleted state, not the wording of each refusal.
        for (const auto& [refusal, name] : kEveryRefusal) {
            const std::optional<QString> why = ui::RefusalMessage(refusal);
            if (!why) continue;
            // addRow takes a printf-style format, so the name is passed as an argument.
            QTest::addRow("refused: %s", name) << ApplyImportResult{refusal, {}} << false << *why + kUnchanged;
        }
    }
    void confirm() {
        QFETCH(ApplyImportResult, result);
        QFETCH(bool, completed);
        QFETCH(QString, message);
        const ui::ConfirmOutcome outcome = ui::DescribeConfirm(result, "/s/a.qxs");
        QCOMPARE(outcome.completed, completed);
        // An absent message compares as the empty string, which is how the table writes it.
        QCOMPARE(outcome.message.value_or(QString()), message);
    }
};

QTEST_GUILESS_MAIN(ImportLogicTest)
#include "import_logic_test.moc"
