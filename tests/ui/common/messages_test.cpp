// The texts of failed reads and writes: a reason in Chinese for every cause, never the
// system's own (English) words, and one text for each way a change of the stash can fail.
#include <QRegularExpression>
#include <QtTest>

#include <QDir>

#include "document/item_database.h"
#include "document/other_database.h"
#include "ui/common/messages.h"

using core::backup::CommitResult;
using core::backup::CommitStatus;
using core::files::FileError;
using core::files::FileErrorCause;
using core::files::FileErrorKind;
using document::SaveProblem;

// QTest keeps the cells of its data tables in Qt's meta-type system, where these two types are
// declared. The macro specialises a template, so it has to stand at global scope, ahead of the
// anonymous namespace.
Q_DECLARE_METATYPE(FileError)
Q_DECLARE_METATYPE(CommitResult)

namespace {

// One ASCII letter anywhere is enough for a match. A text that rightly says "UTF-16", as one of
// the database messages does, would count too, so this check does not suit every message.
bool HasLatinLetters(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))); }

}  // namespace

// QtTest runs each slot once for every row its _data partner adds; a slot without a partner runs
// once. The expected texts are compared whole, so rewording a message means changing its row here.
class MessagesTest final : public QObject {
    Q_OBJECT

private slots:
    void reason_data() {
        QTest::addColumn<FileError>("error");
        QTest::addColumn<QString>("reason");
        // Each error carries English detail, so a message that passes the system's words on fails
        // the test.
        const auto add = [](const char* name, FileErrorKind kind, FileErrorCause cause, const char* reason) {
            // addRow takes a printf format, so the name goes in as an argument rather than as the
            // format itself.
            QTest::addRow("%s", name) << FileError{kind, "English words of the system", cause} << QString::fromUtf8(reason);
        };
        add("no such file", FileErrorKind::NotFound, FileErrorCause::NoSuchFile, "文件不存在");
        add("no permission", FileErrorKind::OpenFailed, FileErrorCause::NoPermission, "没有权限访问该文件或文件夹");
        add("read-only", FileErrorKind::WriteFailed, FileErrorCause::ReadOnlyFileSystem, "磁盘或文件夹是只读的");
        // Disk full and in use share the kind CommitFailed but expect different reasons: a known
        // cause decides the text, not the kind.
        add("disk full", FileErrorKind::CommitFailed, FileErrorCause::DiskFull, "磁盘已满");
        add("in use", FileErrorKind::CommitFailed, FileErrorCause::InUse, "文件正被其他程序使用");
        add("not a file", FileErrorKind::NotAFile, FileErrorCause::NotAFile, "这不是一个普通文件（可能是文件夹或设备）");
        add("too large", FileErrorKind::TooLarge, FileErrorCause::TooLarge, "文件太大");
        // With the cause Unknown only the kind is left to go by, so the reason names the step that
        // failed: writing here, reading in the next row.
        add("unknown cause: the step", FileErrorKind::WriteFailed, FileErrorCause::Unknown, "无法写入文件");
        add("unknown cause: reading", FileErrorKind::ReadFailed, FileErrorCause::Unknown, "读取文件时出错");
    }
    void reason() {
        QFETCH(FileError, error);
        QFETCH(QString, reason);
        QCOMPARE(ui::messages::Reason(error), reason);
        // The path is given in Chinese so that a Latin letter found in the whole message can only
        // come from the message's own wording.
        QVERIFY(!HasLatinLetters(ui::messages::CannotReadStash(QStringLiteral("路径"), error)));
    }

    void commitFailed_data() {
        QTest::addColumn<CommitResult>("result");
        QTest::addColumn<QString>("message");
        const FileError full{FileErrorKind::WriteFailed, "No space left on device", FileErrorCause::DiskFull};
        // An empty text means there is nothing to report. QCOMPARE takes a null and an empty
        // QString as equal, so either one passes.
        QTest::addRow("written") << CommitResult{CommitStatus::Ok, {}, {}} << QString();
        QTest::addRow("nothing to undo") << CommitResult{CommitStatus::NothingToUndo, {}, {}} << QString();
        QTest::addRow("nothing to redo") << CommitResult{CommitStatus::NothingToRedo, {}, {}} << QString();
        // A missing file and one changed on disk get a bare sentence; the failures below open with
        // the action and the path.
        QTest::addRow("missing") << CommitResult{CommitStatus::FileMissing, {}, {}} << QStringLiteral("文件不存在");
        QTest::addRow("changed on disk") << CommitResult{CommitStatus::ChangedOnDisk, {}, {}}
                                         << QStringLiteral("文件已被其他程序修改，已重新载入。");
        QTest::addRow("backup failed") << CommitResult{CommitStatus::BackupFailed, full, {}}
                                       << QStringLiteral("无法清空共享仓库：路径\n无法保存备份：磁盘已满\n为免丢失数据，文件保持不变。");
        QTest::addRow("write failed") << CommitResult{CommitStatus::WriteFailed, full, {}}
                                      << QStringLiteral("无法清空共享仓库：路径\n磁盘已满\n文件保持不变。");
        // A write in place that stopped half-way never claims the file unchanged.
        QTest::addRow("write undone") << CommitResult{CommitStatus::WriteUndone, full, {}, "20261213-030052-123.qxs"}
                                      << QStringLiteral("无法清空共享仓库：路径\n磁盘已满\n写入中途失败，已写回原来的内容，文件与修改前相同。");
        // Here the backup's name must appear, since it is the way back to the old content. The row
        // above passes a name too but expects it left out, because the old bytes are already in
        // place again.
        QTest::addRow("maybe damaged")
            << CommitResult{CommitStatus::MaybeDamaged, full, {}, "20261213-030052-123.qxs"}
            << QStringLiteral("无法清空共享仓库：路径\n磁盘已满\n写入中途失败，文件可能已损坏。原来的内容保存在备份"
                              "“20261213-030052-123.qxs”中，可以用“撤销”或“从备份恢复…”找回。");
        QTest::addRow("locked") << CommitResult{CommitStatus::LockFailed, {}, {}}
                                << QStringLiteral("无法清空共享仓库：路径\n另一个程序正在修改此文件，请稍后再试。");
        QTest::addRow("no such backup") << CommitResult{CommitStatus::NoSuchBackup, {}, {}}
                                        << QStringLiteral("无法清空共享仓库：路径\n该备份已不存在或无法读取。");
        QTest::addRow("damaged backup") << CommitResult{CommitStatus::DamagedBackup, {}, {}, "20261213-030052-123.qxs"}
                                        << QStringLiteral("无法清空共享仓库：路径\n备份已损坏：20261213-030052-123.qxs\n"
                                                          "备份的内容与保存时不同，没有写入，文件保持不变。");
    }
    void commitFailed() {
        QFETCH(CommitResult, result);
        QFETCH(QString, message);
        // kClearAction supplies the words for clearing the stash that follow "无法" in the first
        // line of the longer texts.
        QCOMPARE(ui::messages::CommitFailed(ui::messages::kClearAction, QStringLiteral("路径"), result), message);
    }

    // Each way a database save can fail, in full: the file said to be unchanged exactly where it
    // is, the old bytes put back or the copy that holds them named where it was written over.
    void databaseSaveFailed_data() {
        // The problem travels as an int and is cast back in the test, so the enum needs no
        // meta-type declaration of its own.
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("atExit");  // NewEntriesNotSaved(2, ...)
        // The test below swaps this exact sentence for the one used when the change is dropped, so
        // the literal there must be kept the same as this one.
        const QString kept = QStringLiteral("本次的修改仍在列表中，下次保存时会再试。");
        // The text at exit is a fixed opening for two entries plus the bare reason. For "locked"
        // that gives "有2条新条目未能保存到数据库文件：另一个程序正在保存数据库文件，等待超时", with no full stop.
        const auto add = [&](const char* name, SaveProblem problem, const QString& message, const QString& reason) {
            QTest::addRow("%s", name) << static_cast<int>(problem) << message
                                      << QStringLiteral("有2条新条目未能保存到数据库文件：") + reason;
        };
        // This message does not hold the sentence about trying again, so its text must come out
        // the same when the change is dropped.
        add("file error", SaveProblem::FileError, QStringLiteral("无法保存物品数据库：路径\n磁盘已满\n原文件保持不变，本次的修改未能保存。"),
            QStringLiteral("磁盘已满"));
        add("locked", SaveProblem::Locked,
            QStringLiteral("无法保存物品数据库：路径\n另一个程序正在保存数据库文件，等待超时。\n原文件保持不变，") + kept,
            QStringLiteral("另一个程序正在保存数据库文件，等待超时"));
        add("changed meanwhile", SaveProblem::ChangedMeanwhile,
            QStringLiteral("无法保存物品数据库：路径\n其他程序一直在修改数据库文件。\n原文件保持不变，") + kept,
            QStringLiteral("其他程序一直在修改数据库文件"));
        add("not text", SaveProblem::NotText,
            QStringLiteral("无法保存物品数据库：路径\n数据库文件已不是能按行读取的文本（可能被其他程序存成了UTF-16编码）。\n"
                           "原文件保持不变，") + kept,
            QStringLiteral("数据库文件已不是能按行读取的文本（可能被其他程序存成了UTF-16编码）"));
        const QString noCopy = QStringLiteral("这个文件只能在原处改写（它有多个硬链接，或所在文件夹不允许新建文件），"
                                              "但无法先保存原内容的副本：磁盘已满");
        add("no copy of the old bytes", SaveProblem::NoOldCopy,
            QStringLiteral("无法保存物品数据库：路径\n") + noCopy + QStringLiteral("。\n原文件保持不变，") + kept, noCopy);
        // The file was written over and then restored, so the text says it equals its earlier
        // content instead of calling it unchanged.
        const QString putBack = QStringLiteral("在原处改写时出错：磁盘已满。已写回原来的内容，文件与保存前相同");
        add("put back", SaveProblem::PutBack, QStringLiteral("无法保存物品数据库：路径\n") + putBack + QStringLiteral("。\n") + kept,
            putBack);
        // The path is expected with the platform's own separators, and it must name the same file
        // as OldCopy in the test below.
        const QString damaged = QStringLiteral("在原处改写时出错：磁盘已满。原来的内容也未能写回，文件可能已损坏。原来的内容保存在：") +
                                QDir::toNativeSeparators(QStringLiteral("/数据/database.txt.old"));
        add("may be damaged", SaveProblem::MayBeDamaged, QStringLiteral("无法保存物品数据库：路径\n") + damaged, damaged);
        // The new content is in the file by now, so the first line says it was written rather than
        // that it could not be saved.
        add("not synced", SaveProblem::NotSynced,
            QStringLiteral("物品数据库已写入：路径\n但系统未能确认已存到磁盘（磁盘已满），断电时可能丢失。"), QStringLiteral("磁盘已满"));
        add("no history for an undo", SaveProblem::NoHistory,
            QStringLiteral("无法撤销或重做：路径\n无法写入撤销历史（磁盘已满），这一步若写入，下次撤销会再做一遍。\n原文件保持不变。"),
            QStringLiteral("无法写入撤销历史（磁盘已满）"));
    }
    void databaseSaveFailed() {
        QFETCH(int, problem);
        QFETCH(QString, message);
        QFETCH(QString, atExit);
        document::SaveError error;
        // The cast assigns only the FileError part of the SaveError; Problem and OldCopy are set
        // separately after it.
        static_cast<FileError&>(error) = FileError{FileErrorKind::WriteFailed, "No space left on device", FileErrorCause::DiskFull};
        error.Problem = static_cast<SaveProblem>(problem);
        // The u8 prefix makes the path decode as UTF-8 whatever the system's narrow encoding.
        // OldCopy is set for every row, so a message that names the copy needlessly fails its
        // comparison.
        error.OldCopy = std::filesystem::path(u8"/数据/database.txt.old");
        QCOMPARE(ui::messages::CannotSaveDatabase(QStringLiteral("路径"), error), message);
        QCOMPARE(ui::messages::NewEntriesNotSaved(2, error), atExit);
        // The command-line program exits after the failure: it never promises another try.
        const QString dropped =
            ui::messages::CannotSaveDatabase(QStringLiteral("路径"), error, document::messages::UnsavedChange::Dropped);
        QVERIFY2(!dropped.contains(QStringLiteral("下次保存")), qPrintable(dropped));
        // replace() edits in place, so it works on a copy of message. In rows without the sentence
        // it changes nothing, and both variants must then match.
        QCOMPARE(dropped, QString(message).replace(QStringLiteral("本次的修改仍在列表中，下次保存时会再试。"),
                                                   QStringLiteral("本次的修改没有保存。")));
    }

    // A file over the read limit is no stash, and no database either: only the stash's message
    // says it is not a stash.
    void aFileTooLargeIsNamedForWhatWasRead() {
        // The same error goes to both readers, so the difference in the expected texts comes from
        // the message functions alone.
        const FileError tooLarge{FileErrorKind::TooLarge, {}, FileErrorCause::TooLarge};
        QCOMPARE(ui::messages::CannotReadStash(QStringLiteral("路径"), tooLarge),
                 QStringLiteral("无法读取文件：路径\n文件太大，不是共享仓库文件"));
        QCOMPARE(ui::messages::CannotReadOtherDatabase(QStringLiteral("路径"), document::OtherDatabase{tooLarge, false, {}}),
                 QStringLiteral("无法读取物品数据库：路径\n文件太大"));
    }

    // A change saved whose step the history missed is said as saved, with why undo cannot take
    // it back; a save whose step was recorded says nothing, whatever else went wrong.
    void databaseHistoryNotRecorded() {
        // One object is built up in steps: first no error, then a failed sync, then a history
        // error as well. Only the last step may produce a text, so the order matters.
        document::SaveError saved;
        QCOMPARE(document::messages::DatabaseHistoryNotRecorded(QStringLiteral("路径"), saved), QString());
        static_cast<FileError&>(saved) = FileError{FileErrorKind::CommitFailed, "sync", FileErrorCause::Unknown};
        saved.Problem = SaveProblem::NotSynced;
        QCOMPARE(document::messages::DatabaseHistoryNotRecorded(QStringLiteral("路径"), saved), QString());
        // The expected reason, a full disk, comes from this error and not from the Unknown cause
        // still held in the FileError part.
        saved.HistoryNotRecorded = FileError{FileErrorKind::WriteFailed, "No space left on device", FileErrorCause::DiskFull};
        QCOMPARE(ui::messages::DatabaseHistoryNotRecorded(QStringLiteral("路径"), saved),
                 QStringLiteral("物品数据库已保存：路径\n但这次修改未能记入撤销历史（磁盘已满），撤销无法撤回它。"));
    }
};

// The texts need no widgets, so a QCoreApplication is enough and the test runs without a display.
// The moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MessagesTest)
#include "messages_test.moc"
