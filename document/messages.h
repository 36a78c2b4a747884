// The texts both programs of the tool use for the same events: why a file operation failed,
// why a change of the stash was not written, why an import or a database entry was refused.
// The window shows them in message boxes, the command-line program on standard error.
#pragma once

#include <QString>
#include <optional>

#include "core/backup/commit_stash.h"
#include "core/database/database_file.h"
#include "core/database/item_database.h"
#include "core/edit/record_edit.h"
#include "core/files/file_io.h"
#include "core/import/import_writer.h"

namespace document {
struct SaveError;
struct StepOutcome;
struct OtherDatabase;
}

namespace document::messages {

inline const QString kFileMissing = QStringLiteral("文件不存在");
// A command found the file changed by another program since it was shown.
inline const QString kChangedOutside = QStringLiteral("文件已被其他程序修改，已重新载入。");
// An edit whose entry another program changed or removed meanwhile.
inline const QString kEditAppendedInstead = QStringLiteral("该条目已被其他程序修改或删除，修改后的条目已作为新条目保存。");

// The commands that change the stash, as the messages name them: "无法" + the action.
inline const QString kClearAction = QStringLiteral("清空共享仓库");
inline const QString kImportAction = QStringLiteral("导入到共享仓库");
inline const QString kUndoAction = QStringLiteral("撤销");
inline const QString kRedoAction = QStringLiteral("重做");
inline const QString kRestoreAction = QStringLiteral("恢复备份");
inline const QString kMoveAction = QStringLiteral("移动物品");
inline const QString kRemoveAction = QStringLiteral("从共享仓库删除");
inline const QString kTakeOutAction = QStringLiteral("取出到物品数据库");
inline const QString kDropInAction = QStringLiteral("放入共享仓库");
inline const QString kArrangeAction = QStringLiteral("整理共享仓库");

// Why a file operation failed, in Chinese only: the system's own words are never shown.
QString Reason(const core::files::FileError& error);

QString CannotReadStash(const QString& path, const core::files::FileError& error);
// A history file found damaged at an open, copied aside under fileName.
QString HistorySetAside(const QString& fileName);
QString CannotSaveDatabase(const QString& path, const core::files::FileError& error);
// Why a save of the database failed and, where the file was touched, what became of it.
QString DatabaseSaveReason(const SaveError& error);
// What becomes of a change whose save failed: the window keeps it in its list and tries again
// at its next save; the command-line program exits without it.
enum class UnsavedChange { StaysInList, Dropped };
// What a failed save of the database did: the file as it was, its old bytes put back, or where
// they are now; and what became of the change.
QString CannotSaveDatabase(const QString& path, const SaveError& error, UnsavedChange change = UnsavedChange::StaysInList);
// A change saved whose step the database's history could not record (error.HistoryNotRecorded
// set); empty when it was recorded.
QString DatabaseHistoryNotRecorded(const QString& path, const SaveError& error);
// Start-up found database.txt in a form no line reader takes (UTF-16, ...).
QString DatabaseNotText(const QString& path);
// Start-up finished a save that a kill stopped half-way; empty when there was none.
QString InterruptedDatabaseSave(const QString& path, const core::DatabaseRecovery& recovery);
// An undo (or a redo) of the database's step label that wrote nothing, or found nothing left to
// write: why; empty for one that changed the file.
QString DatabaseStepNotTaken(bool undo, const QString& label, const StepOutcome& outcome);

// Another player's database merged in: how many entries are added, how many were there already
// (or repeated in that file).
QString MergeSummary(int added, int skipped);
// The tidy-up of the database: how many entries repeat an earlier one and go.
QString DuplicatesToRemove(int count);
// Why another player's database gives no entries: it could not be read, or it is no text.
QString CannotReadOtherDatabase(const QString& path, const OtherDatabase& other);
// What an export of count entries to path did: written, refused because something already
// stands there (left as it was), or failed with nothing left behind.
QString ExportOutcome(const QString& path, int count, const core::files::FileError& error);

// What to tell the user about a change of the stash at path that was not written; empty when
// nothing is to be said (written, or nothing to undo or redo). kFileMissing and kChangedOutside
// come back as they are, so that the caller can give them their titles.
QString CommitFailed(const QString& action, const QString& path, const core::backup::CommitResult& result);

// Why the import writer refused; nothing for None and for an odd-length record text, which the
// import window refuses without a word.
std::optional<QString> RefusalMessage(core::ImportRefusal refusal);

// Why a move or a removal of single records was refused; nothing for None.
std::optional<QString> EditRefusalMessage(core::EditRefusal refusal);

// Which line breaks a database field may not hold: the file's own line end CR LF, or any CR
// or LF (for entries that must also survive a file read with LF line ends).
enum class LineBreaks { CrLf, AnyCrOrLf };

// Why the database file could not store entry: the first field (name, size, description, data)
// that holds "|" or a line break, which would split the entry's line, or another control
// character (U+0000 to U+001F, U+007F: a TAB would split the tab-separated lists of qx7-stash).
// With CrLf, a lone CR or LF is storable: the details window's boxes of several lines write
// them. Nothing when every field can be stored.
std::optional<QString> UnstorableFieldMessage(const core::DatabaseEntry& entry, LineBreaks breaks = LineBreaks::CrLf);

}  // namespace document::messages
