// Every text the windows show in a message box, in one place.
#pragma once

#include <QString>

#include "core/backup/commit_stash.h"
#include "core/files/file_io.h"
#include "document/messages.h"

namespace ui::messages {

inline const QString kOpenTitle = QStringLiteral("QX7");
inline const QString kCopyTitle = QStringLiteral("7XQ");
inline const QString kNoTitle;  // the box shows the application's name, kAppTitle
inline const QString kAppTitle = QStringLiteral("QX7共享仓库工具");

using document::messages::kFileMissing;
inline const QString kFormatError = QStringLiteral("格式错误");
// Over the greyed grid of a file that did not load, with the load's reason.
inline QString NotLoaded(const QString& reason) { return QStringLiteral("未载入：") + reason; }
inline const QString kCopied = QStringLiteral("已复制");
// A command found the file changed by another program since it was shown (title kOpenTitle).
using document::messages::kChangedOutside;
inline const QString kOnlyOneFileOpened = QStringLiteral("一次只能打开一个文件，已打开第一个。");

// "共有N件物品"
QString ItemCount(int count);

using document::messages::Reason;

using document::messages::CannotReadStash;
using document::messages::HistorySetAside;
QString CannotCreateDatabase(const QString& path, const core::files::FileError& error);
QString CannotReadDatabase(const QString& path, const QString& reason);
using document::messages::CannotSaveDatabase;
using document::messages::DatabaseHistoryNotRecorded;

// The commands that change the stash, as the messages name them: "无法" + the action.
using document::messages::kClearAction;
using document::messages::kImportAction;
using document::messages::kRedoAction;
using document::messages::kUndoAction;
inline const QString kRestoreAction = QStringLiteral("从备份恢复");
using document::messages::kDropInAction;
using document::messages::kArrangeAction;
using document::messages::kMoveAction;
using document::messages::kRemoveAction;
using document::messages::kTakeOutAction;
using document::messages::EditRefusalMessage;
using document::messages::RefusalMessage;
// The details window saved the entry, but the record could not be taken out of the stash.
QString TakenOutButNotRemoved(const QString& why);
// "删除全部相同物品（N件）": every record with the current one's template.
QString RemoveAllSameCaption(std::size_t count);

using document::messages::CommitFailed;
// Start-up, about database.txt.
inline const QString kReadLfDatabase = QStringLiteral("数据库文件使用LF换行，是否按行读取？");
QString Gb18030DatabaseLines(int count);
QString UndecodableDatabaseLines(int count);
QString CannotWriteDatabase(const core::files::FileError& error);
// Start-up found database.txt in a form no line reader takes (UTF-16, ...).
QString DatabaseNotText(const QString& path);
// Start-up finished a save that a kill stopped half-way; empty when there was none.
using document::messages::InterruptedDatabaseSave;
// The collection: a merge's preview, the duplicates about to go, another player's file that
// could not be read, and an export's outcome.
using document::messages::CannotReadOtherDatabase;
using document::messages::DuplicatesToRemove;
using document::messages::ExportOutcome;
using document::messages::MergeSummary;
// An edited entry whose line another program changed or removed meanwhile went in as a new one.
using document::messages::kEditAppendedInstead;
// At exit, when the entries added in this run could not be saved.
QString NewEntriesNotSaved(int count, const document::SaveError& error);

}  // namespace ui::messages
