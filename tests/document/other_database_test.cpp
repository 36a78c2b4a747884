// Another player's database read as the tool reads its own file, and entries exported for
// another player: a new file or nothing, never one written over.
#include <QtTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database/item_database.h"
#include "core/files/file_io.h"
#include "document/other_database.h"
#include "scratch_dir.h"

using core::DatabaseEntry;
using testing_support::ReadBytes;

namespace {

namespace fs = std::filesystem;

// Bytes are copied unconverted, so the comparisons below also see line ends and a byte-order mark.
std::string FileText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Lists the folder's direct children, including temporary files left behind. A directory iterator
// gives no fixed order, so the names are sorted before two listings are compared.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// One entry has a description and one has none, so the export must also write an empty third
// field, as in 盾|2X3||10.
const std::vector<DatabaseEntry> kEntries = {{"伊斯", "1X1", "6号符文", "1000A0000500F87CEF03"}, {"盾", "2X3", "", "10"}};

}  // namespace

class OtherDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    // The expected text is what FormatDatabaseText makes of the entries read, so it has CR LF line
    // ends and no byte-order mark, whatever the input used.
    void readsAsTheToolReadsItsOwnFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");  // the entries, as database.txt holds them
        // The encoding is decided per line: BC D7 and D2 D2 are 甲 and 乙 in GB18030, while the next
        // line is already UTF-8.
        QTest::addRow("GB18030 lines beside UTF-8")
            << QByteArray("\xBC\xD7|1X1|\xD2\xD2|AA\r\n丙|1X1||CC\r\n") << QByteArray("甲|1X1|乙|AA\r\n丙|1X1||CC\r\n");
        QTest::addRow("LF line ends") << QByteArray("甲|1X1||AA\n乙|2X2||BB\n") << QByteArray("甲|1X1||AA\r\n乙|2X2||BB\r\n");
        // The last line has no line end at all and must still count as an entry.
        QTest::addRow("LF lines appended to CR LF lines")
            << QByteArray("甲|1X1||AA\r\n乙|2X2||BB\n丙|1X1||CC") << QByteArray("甲|1X1||AA\r\n乙|2X2||BB\r\n丙|1X1||CC\r\n");
        // An entry has four fields; the skipped lines have two and five.
        QTest::addRow("byte-order mark, comments, blank lines and other lines skipped")
            << QByteArray("\xEF\xBB\xBF# 我的物品\r\n甲|1X1||AA\r\n\r\n不是|条目\r\n乙|2X2|说明|BB\r\n多|一|个|字|段\r\n")
            << QByteArray("甲|1X1||AA\r\n乙|2X2|说明|BB\r\n");
        // No entries, yet neither an error nor NotText: an empty file is a valid empty database.
        QTest::addRow("empty file") << QByteArray() << QByteArray();
    }

    void readsAsTheToolReadsItsOwnFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        testing_support::ScratchDir dir;
        const document::OtherDatabase other = document::ReadOtherDatabase(dir.Write("他的 数据库.txt", bytes.toStdString()));
        QVERIFY(!other.Error);
        QVERIFY(!other.NotText);
        QCOMPARE(QByteArray::fromStdString(core::FormatDatabaseText(other.Entries)), expected);
    }

    void filesThatGiveNoEntries() {
        testing_support::ScratchDir dir;
        // The length is given because the text holds zero bytes, at which a plain literal would be
        // cut. The literal is split so that \0 before a 1 isn't read as the octal escape \01, nor
        // \xFE before an a as a longer hex escape.
        const std::string utf16("\xFF\xFE" "a\0|\0" "1\0X\0" "1\0|\0|\0A\0A\0\r\0\n\0", 24);
        // The second text starts with a good entry, but its single zero byte makes the whole file
        // NotText, so not even 甲 is returned.
        for (const std::string& bytes : {utf16, std::string("甲|1X1||AA\r\n\0\r\n", 16)}) {
            const document::OtherDatabase other = document::ReadOtherDatabase(dir.Write("not_text.txt", bytes));
            QVERIFY(other.NotText);
            QVERIFY(!other.Error);
            QVERIFY(other.Entries.empty());
        }
        const document::OtherDatabase missing = document::ReadOtherDatabase(dir.Path() / "missing.txt");
        QCOMPARE(missing.Error.Kind, core::files::FileErrorKind::NotFound);
        // A folder can't be read as a file, which is an Error; NotText is kept for bytes that were
        // read but aren't text.
        const document::OtherDatabase folder = document::ReadOtherDatabase(dir.Path());
        QVERIFY(folder.Error);
        QVERIFY(!folder.NotText);
    }

    void exportWritesANewFileThatReadsBack() {
        testing_support::ScratchDir dir;
        const fs::path file = dir.Path() / "给朋友.txt";
        QVERIFY(!document::ExportEntries(file, kEntries));
        // The file starts with a UTF-8 byte-order mark, which the read on the next line must skip
        // for the entries to compare equal.
        QCOMPARE(FileText(file), std::string("\xEF\xBB\xBF伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n盾|2X3||10\r\n"));
        QVERIFY(document::ReadOtherDatabase(file).Entries == kEntries);
        QCOMPARE(NamesIn(dir.Path()), std::vector<std::string>{"给朋友.txt"});  // no temporary file left
    }

    // Whatever stands at the path stays as it was, and the refusal says so.
    void exportRefusesAnythingThatExists() {
        testing_support::ScratchDir dir;
        const fs::path file = dir.Write("已有.txt", std::string("甲|1X1||AA\r\n"));
        const fs::path empty = dir.Write("空.txt", std::string());
        const fs::path folder = dir.Path() / "文件夹";
        fs::create_directory(folder);
        // A link to a missing target: fs::exists follows it and returns false, yet the name is
        // taken and the export must refuse it.
        const fs::path dangling = dir.Path() / "链接.txt";
        fs::create_symlink(dir.Path() / "不存在.txt", dangling);
        const std::vector<std::string> before = NamesIn(dir.Path());
        for (const fs::path& path : {file, empty, folder, dangling}) {
            const core::files::FileError error = document::ExportEntries(path, kEntries);
            QVERIFY2(document::ExportTargetExists(error), path.string().c_str());
        }
        QCOMPARE(FileText(file), std::string("甲|1X1||AA\r\n"));
        QCOMPARE(FileText(empty), std::string());
        QVERIFY(fs::is_empty(folder));
        // The link is still a link, and nothing was created at its target through it.
        QVERIFY(fs::is_symlink(dangling) && !fs::exists(dangling));
        QCOMPARE(NamesIn(dir.Path()), before);
    }

    // A file another program makes at the path after the check, right before the rename, stays
    // as it was too: the rename never replaces, and the refusal is the same.
    void exportNeverReplacesAFileMadeRightBeforeTheRename() {
        testing_support::ScratchDir dir;
        const fs::path file = dir.Path() / "给朋友.txt";
        core::files::SetBeforeRenameHook([&](const fs::path&) { dir.Write("给朋友.txt", std::string("别人的")); });
        const core::files::FileError error = document::ExportEntries(file, kEntries);
        // Cleared before the checks, because a failing QVERIFY returns at once and would leave a
        // hook holding a reference to the destroyed dir.
        core::files::SetBeforeRenameHook({});
        QVERIFY(document::ExportTargetExists(error));
        QCOMPARE(FileText(file), std::string("别人的"));
        QCOMPARE(NamesIn(dir.Path()), std::vector<std::string>{"给朋友.txt"});  // no temporary file left
    }

    void exportThatCannotWriteLeavesNothing() {
        testing_support::ScratchDir dir;
        // The parent folder doesn't exist. The export must fail without creating it, and the error
        // must not pass for the refusal of an existing target.
        const core::files::FileError error = document::ExportEntries(dir.Path() / "没有的文件夹" / "x.txt", kEntries);
        QVERIFY(error);
        QVERIFY(!document::ExportTargetExists(error));
        QVERIFY(fs::is_empty(dir.Path()));
    }
};

QTEST_GUILESS_MAIN(OtherDatabaseTest)
#include "other_database_test.moc"
