// The document of the open stash with real files: its own changes, other programs' changes
// (written in place, saved by rename, half written, removed), and the refusal to write over a
// change it has not seen.
#include <QSignalSpy>
#include <QTest>
#include <cstdio>

#include "core/backup/history.h"
#include "core/files/qt_path.h"
#include "document/stash_document.h"
#include "hex_bytes.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::backup::CommitStatus;
using document::ChangeOrigin;
using document::StashDocument;
using testing_support::ReadBytes;
using Bytes = std::vector<std::uint8_t>;

const Bytes kEmpty = testing_support::Bytes("4A 4D 00 00");
const Bytes kOneRecord = testing_support::Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03");
const Bytes kTwoRecords = testing_support::Concat(testing_support::Bytes("4A 4D 02 00 10 00 A0 00 05 00 F8 7C EF 03"),
                                                  testing_support::Bytes("10 00 A0 00 05 04 F8 7C EF 03"));
const Bytes kHalfWritten = testing_support::Bytes("4A 4D 02 00 10 00 A0 00 05 00 F8 7C EF 03");  // count says 2

constexpr int kQuiet = 600;  // longer than any debounce and retry below, shorter than the give-up

}  // namespace

class StashDocumentTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<testing_support::ScratchDir> dir_;
    fs::path stash_;
    std::unique_ptr<StashDocument> doc_;
    std::unique_ptr<QSignalSpy> changes_;

    ChangeOrigin OriginAt(int i) const { return changes_->at(i).at(1).value<ChangeOrigin>(); }
    Bytes BytesAt(int i) const { return changes_->at(i).at(0).value<core::SnapshotPtr>()->Bytes; }

    // The summary of the newest step of the stash's history.
    QString LastSummary() const {
        const auto history = core::backup::LoadHistory(core::backup::PathsFor(stash_, dir_->Path() / "data"));
        return history.Entries.empty() ? QString() : QString::fromStdString(history.Entries.back().Summary);
    }

    // Another program saves the file the way many do: a new file renamed over the old one.
    void SaveByRename(const Bytes& bytes) {
        const fs::path temporary = dir_->Write("stash.qxs.new", bytes);
        fs::rename(temporary, stash_);
    }

private slots:
    void init() {
        dir_ = std::make_unique<testing_support::ScratchDir>();
        stash_ = dir_->Write("stash.qxs", kOneRecord);
        doc_ = std::make_unique<StashDocument>(dir_->Path() / "data");
        doc_->SetFollowTimings({std::chrono::milliseconds(50), std::chrono::milliseconds(100), std::chrono::milliseconds(1500)});
        changes_ = std::make_unique<QSignalSpy>(doc_.get(), &StashDocument::snapshotChanged);
        QVERIFY(!doc_->Open(stash_));
        QCOMPARE(changes_->size(), 1);
        QCOMPARE(OriginAt(0), ChangeOrigin::Opened);
        QCOMPARE(BytesAt(0), kOneRecord);
        changes_->clear();
    }

    void cleanup() {
        changes_.reset();
        doc_.reset();
        dir_.reset();
    }

    void openingAMissingFileKeepsTheOpenOne() {
        const core::files::FileError error = doc_->Open(dir_->Path() / "nothing.qxs");
        QCOMPARE(error.Kind, core::files::FileErrorKind::NotFound);
        QCOMPARE(doc_->Path(), stash_);
        QCOMPARE(changes_->size(), 0);
    }

    void ownWritesShowOnceAndAreNotTakenForOutsideChanges() {
        const auto cleared = doc_->Clear();
        QCOMPARE(cleared.Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kEmpty);
        QCOMPARE(changes_->size(), 1);
        QCOMPARE(OriginAt(0), ChangeOrigin::OwnWrite);
        QCOMPARE(doc_->Snapshot()->Bytes, kEmpty);

        const document::ImportOutcome imported = doc_->Import("1000A0000500F87CEF03", {1, 1}, 0, 0, 2);
        QCOMPARE(imported.Refusal, core::ImportRefusal::None);
        QCOMPARE(imported.Commit.Status, CommitStatus::Ok);
        QCOMPARE(doc_->Snapshot()->Scan.HeaderCount, 2);
        QTest::qWait(kQuiet);
        QCOMPARE(changes_->size(), 2);
        QCOMPARE(OriginAt(1), ChangeOrigin::OwnWrite);
    }

    void undoRedoAndRestoreGoThroughTheDocument() {
        QCOMPARE(doc_->Clear().Status, CommitStatus::Ok);
        QVERIFY(doc_->UndoState().CanUndo);
        QCOMPARE(doc_->Undo().Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kOneRecord);
        QCOMPARE(doc_->Snapshot()->Bytes, kOneRecord);
        QVERIFY(doc_->UndoState().CanRedo);
        QCOMPARE(doc_->Redo().Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kEmpty);
        QCOMPARE(changes_->size(), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(OriginAt(i), ChangeOrigin::OwnWrite);

        const auto backups = doc_->Backups();
        QCOMPARE(backups.size(), std::size_t{2});
        QVERIFY(backups[0].Name > backups[1].Name);  // newest first
        QCOMPARE(doc_->Restore(backups[1].Name).Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), ReadBytes(backups[1].Path));
    }

    void anImportThatIsRefusedWritesNothing() {
        const document::ImportOutcome odd = doc_->Import("100", {1, 1}, 0, 0, 1);
        QCOMPARE(odd.Refusal, core::ImportRefusal::OddLength);
        QCOMPARE(ReadBytes(stash_), kOneRecord);
        QCOMPARE(changes_->size(), 0);
    }

    void followsAWriteInPlace() {
        dir_->Write("stash.qxs", kTwoRecords);
        QTRY_COMPARE(changes_->size(), 1);
        QCOMPARE(OriginAt(0), ChangeOrigin::Outside);
        QCOMPARE(BytesAt(0), kTwoRecords);
    }

    void followsSavesByRenameOneAfterAnother() {
        SaveByRename(kTwoRecords);
        QTRY_COMPARE(changes_->size(), 1);
        QCOMPARE(BytesAt(0), kTwoRecords);
        SaveByRename(kEmpty);  // the watch was set again on the new file
        QTRY_COMPARE(changes_->size(), 2);
        QCOMPARE(BytesAt(1), kEmpty);
        QCOMPARE(OriginAt(1), ChangeOrigin::Outside);
    }

    void aRemovedFileLeavesTheViewAndIsNotCreatedAgain() {
        fs::remove(stash_);
        QTest::qWait(kQuiet);
        QCOMPARE(changes_->size(), 0);
        QCOMPARE(doc_->Snapshot()->Bytes, kOneRecord);
        QCOMPARE(doc_->Clear().Status, CommitStatus::FileMissing);
        QVERIFY(!fs::exists(stash_));

        dir_->Write("stash.qxs", kTwoRecords);  // back again under its name
        QTRY_COMPARE(changes_->size(), 1);
        QCOMPARE(BytesAt(0), kTwoRecords);
    }

    void aHalfWrittenFileIsWaitedFor() {
        dir_->Write("stash.qxs", kHalfWritten);
        QTest::qWait(kQuiet);
        QCOMPARE(changes_->size(), 0);  // still the old view
        dir_->Write("stash.qxs", kTwoRecords);
        QTRY_COMPARE(changes_->size(), 1);
        QCOMPARE(BytesAt(0), kTwoRecords);
    }

    void aFileThatStaysUnloadableIsShownAfterAWhile() {
        dir_->Write("stash.qxs", kHalfWritten);
        QTest::qWait(kQuiet);
        QCOMPARE(changes_->size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(changes_->size(), 1, 5000);
        QCOMPARE(OriginAt(0), ChangeOrigin::Outside);
        QCOMPARE(changes_->at(0).at(0).value<core::SnapshotPtr>()->Scan.Outcome, core::ScanOutcome::CountMismatch);
    }

    void aFileThatCannotBeReadIsReportedAfterAWhile() {
        QSignalSpy failures(doc_.get(), &StashDocument::followFailed);
        fs::remove(stash_);
        fs::create_directory(stash_);
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 5000);
        QCOMPARE(failures.at(0).at(0).value<core::files::FileError>().Cause, core::files::FileErrorCause::NotAFile);
        QCOMPARE(changes_->size(), 0);
        QCOMPARE(doc_->Snapshot()->Bytes, kOneRecord);
    }

    void aChangeNotSeenYetIsNeverWrittenOver() {
        doc_->SetFollowTimings({std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)});
        dir_->Write("stash.qxs", kTwoRecords);  // the watcher has not reported it yet
        const auto cleared = doc_->Clear();
        QCOMPARE(cleared.Status, CommitStatus::ChangedOnDisk);
        QCOMPARE(ReadBytes(stash_), kTwoRecords);
        QCOMPARE(changes_->size(), 1);
        QCOMPARE(OriginAt(0), ChangeOrigin::Outside);
        QCOMPARE(doc_->Snapshot()->Bytes, kTwoRecords);
        QCOMPARE(doc_->Clear().Status, CommitStatus::Ok);  // now it was seen
        QCOMPARE(ReadBytes(stash_), kEmpty);
    }

    // The game writes C over the tool's own state (by rename), then C' in place, then leaves a
    // half-written file; the document shows each. Undo then walks back through every one of
    // them to the tool's own state, and no state shown was lost.
    void undoWalksBackThroughEveryOutsideStateShown() {
        QCOMPARE(doc_->Clear().Status, CommitStatus::Ok);  // the tool's own state: empty
        SaveByRename(kOneRecord);
        QTRY_COMPARE(changes_->size(), 2);
        dir_->Write("stash.qxs", kTwoRecords);
        QTRY_COMPARE(changes_->size(), 3);
        dir_->Write("stash.qxs", kHalfWritten);
        QTRY_COMPARE_WITH_TIMEOUT(changes_->size(), 4, 5000);  // shown once it stays unloadable
        QCOMPARE(BytesAt(3), kHalfWritten);

        for (const Bytes& expected : {kTwoRecords, kOneRecord, kEmpty, kOneRecord}) {
            QCOMPARE(doc_->Undo().Status, CommitStatus::Ok);
            QCOMPARE(ReadBytes(stash_), expected);
        }
        QCOMPARE(doc_->Undo().Status, CommitStatus::NothingToUndo);
    }

    // A change made while no program of the tool ran is a step of the history at the next open.
    void aChangeMadeWhileClosedIsAStepAtTheNextOpen() {
        QCOMPARE(doc_->Clear().Status, CommitStatus::Ok);
        doc_.reset();
        dir_->Write("stash.qxs", kTwoRecords);
        StashDocument reopened(dir_->Path() / "data");
        QVERIFY(!reopened.Open(stash_));
        QVERIFY(reopened.UndoState().CanUndo);
        QCOMPARE(reopened.Undo().Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kEmpty);  // the tool's empty state, kept when it was written
        QCOMPARE(reopened.Undo().Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kOneRecord);
        QCOMPARE(reopened.Redo().Status, CommitStatus::Ok);
        QCOMPARE(reopened.Redo().Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kTwoRecords);  // the outside state was backed up at the open
    }

    // A window has the file open by its second name (a hard link) when the file's first change
    // is made through the other one: the window finds that history and keeps to it, rather than
    // making one of its own.
    void aWindowOnAnotherNameOfTheFileKeepsToTheHistoryMadeMeanwhile() {
        const fs::path secondName = dir_->Path() / "second.qxs";
        fs::create_hard_link(stash_, secondName);
        const fs::path data = dir_->Path() / "data";
        StashDocument other(data), window(data);
        window.SetFollowTimings({std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)});
        QVERIFY(!other.Open(stash_));
        QVERIFY(!window.Open(secondName));  // no folder yet for either name

        QCOMPARE(other.Clear().Status, CommitStatus::Ok);
        QCOMPARE(window.Clear().Status, CommitStatus::ChangedOnDisk);  // and so it sees the change
        QCOMPARE(window.Paths().BackupFolder, other.Paths().BackupFolder);
        QCOMPARE(window.Backups().size(), other.Backups().size());
        QVERIFY(window.UndoState().CanUndo);
        QCOMPARE(window.Undo().Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kOneRecord);
        int folders = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(data / "backups")) folders += entry.is_directory();
        QCOMPARE(folders, 1);
    }

    // The window asks for the undo state while it is told of the open; what it is told then is
    // what a later ask reads, whether the open found the file at its history's cursor, recorded
    // a change made while closed, or found a file the tool never changed.
    void theUndoStateAskedWhileToldOfAnOpenIsTheOneReadAfter() {
        QCOMPARE(doc_->Clear().Status, CommitStatus::Ok);
        QCOMPARE(doc_->Import("1000A0000500F87CEF03", {1, 1}, 0, 0, 2).Commit.Status, CommitStatus::Ok);
        QCOMPARE(doc_->Undo().Status, CommitStatus::Ok);
        doc_.reset();
        const auto expectAtOpen = [&](const fs::path& stash, bool canUndo, bool canRedo) {
            StashDocument reopened(dir_->Path() / "data");
            core::backup::UndoState told{!canUndo, !canRedo};
            connect(&reopened, &StashDocument::snapshotChanged, this, [&] { told = reopened.UndoState(); });
            QVERIFY(!reopened.Open(stash));
            QCOMPARE(told.CanUndo, canUndo);
            QCOMPARE(told.CanRedo, canRedo);
            QCOMPARE(reopened.UndoState().CanUndo, canUndo);
            QCOMPARE(reopened.UndoState().CanRedo, canRedo);
        };
        expectAtOpen(stash_, true, true);
        dir_->Write("stash.qxs", kTwoRecords);
        expectAtOpen(stash_, true, false);
        expectAtOpen(dir_->Write("untouched.qxs", kOneRecord), false, false);
    }

    // Each write's step is summed up with the names of the database given; a change made while
    // closed is summed up at the next open against the state a backup holds, and undone.
    void stepsAreSummedUpAndAnOutsideChangeAtOpenToo() {
        const std::vector<core::DatabaseEntry> entries = {{"伊斯", "1X1", "6号符文", "1000A0000500F87CEF03"}};
        const core::EntryTable table(entries);
        doc_->SetNaming(table, core::TemplateIndex::Build(table));
        const core::StashItem& record = doc_->Snapshot()->Scan.Items.at(0);
        const QString cell = QStringLiteral("(%1,%2)").arg(record.X).arg(record.Y);
        const std::size_t first[] = {0};
        QCOMPARE(doc_->Remove(first).Commit.Status, CommitStatus::Ok);
        QCOMPARE(LastSummary(), QStringLiteral("删除 伊斯 ") + cell);
        QCOMPARE(doc_->Undo().Status, CommitStatus::Ok);  // the one record again, now in a backup
        doc_.reset();

        dir_->Write("stash.qxs", kTwoRecords);
        StashDocument reopened(dir_->Path() / "data");
        reopened.SetNaming(table, core::TemplateIndex::Build(table));
        QVERIFY(!reopened.Open(stash_));
        QCOMPARE(LastSummary(), QStringLiteral("外部修改：新增1件"));
        QCOMPARE(reopened.Undo().Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kOneRecord);
        QCOMPARE(reopened.Clear().Status, CommitStatus::Ok);
        QCOMPARE(LastSummary(), QStringLiteral("清空，删除1件"));
        // Followed while open: against the state shown.
        SaveByRename(kTwoRecords);
        QTRY_COMPARE(LastSummary(), QStringLiteral("外部修改：新增2件"));
    }

    // Three moves of one record in a row are one step, summed up from where the first began to
    // where the last ended; one undo takes them all back.
    void movesInARowAreOneStepSummedUpWhole() {
        const std::vector<core::DatabaseEntry> entries = {{"伊斯", "1X1", "6号符文", "1000A0000500F87CEF03"}};
        const core::EntryTable table(entries);
        doc_->SetNaming(table, core::TemplateIndex::Build(table));
        const core::StashItem start = doc_->Snapshot()->Scan.Items.at(0);
        for (int step = 1; step <= 3; ++step) {
            const core::RecordMove move[] = {{0, start.X + step, start.Y}};
            QCOMPARE(doc_->Move(move).Commit.Status, CommitStatus::Ok);
        }
        QCOMPARE(LastSummary(), QStringLiteral("移动 伊斯 (%1,%2)→(%3,%2)").arg(start.X).arg(start.Y).arg(start.X + 3));
        QCOMPARE(core::backup::LoadHistory(doc_->Paths()).Entries.size(), std::size_t(2));
        QCOMPARE(doc_->Undo().Status, CommitStatus::Ok);
        QCOMPARE(ReadBytes(stash_), kOneRecord);
    }
};

QTEST_GUILESS_MAIN(StashDocumentTest)
#include "stash_document_test.moc"
