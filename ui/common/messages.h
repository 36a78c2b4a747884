// Every text the windows show in a message box, in one place.
#pragma once

#include <QString>

#include "core/backup/commit_stash.h"
#include "core/files/file_io.h"

namespace ui::messages {

inline const QString kOpenTitle = QStringLiteral("QX7");
inline const QString kCopyTitle = QStringLiteral("7XQ");
inline const QString kNoTitle;  // the box shows the application's name, kAppTitle
inline const QString kAppTitle = QStringLiteral("QX7共享仓库工具");

inline const QString kFileMissing = QStringLiteral("文件不存在");
inline const QString kFormatError = QStringLiteral("格式错误");
inline const QString kCopied = QStringLiteral("已复制");
// A command found the file changed by another program since it was shown (title kOpenTitle).
inline const QString kChangedOutside = QStringLiteral("文件已被其他程序修改，已重新载入。");
inline const QString kOnlyOneFileOpened = QStringLiteral("一次只能打开一个文件，已打开第一个。");

// "共有N件物品"
QString ItemCount(int count);

// Why a file operation failed, in Chinese only: the system's own words are never shown.
QString Reason(const core::files::FileError& error);

QString CannotReadStash(const QString& path, const core::files::FileError& error);
QString CannotCreateDatabase(const QString& path, const core::files::FileError& error);
QString CannotReadDatabase(const QString& path, const QString& reason);
QString CannotSaveDatabase(const QString& path, const core::files::FileError& error);

// The commands that change the stash, as the messages name them: "无法" + the action.
inline const QString kClearAction = QStringLiteral("清空共享仓库");
inline const QString kImportAction = QStringLiteral("导入到共享仓库");
inline const QString kUndoAction = QStringLiteral("撤销");
inline const QString kRedoAction = QStringLiteral("重做");
inline const QString kRestoreAction = QStringLiteral("从备份恢复");

// What to tell the user about a change of the stash at path that was not written; empty when
// nothing is to be said (written, or nothing to undo or redo). kFileMissing and kChangedOutside
// come back as they are, so that the caller can give them their titles.
QString CommitFailed(const QString& action, const QString& path, const core::backup::CommitResult& result);
// Start-up, about database.txt.
inline const QString kReadLfDatabase = QStringLiteral("数据库文件使用LF换行，是否按行读取？");
QString Gb18030DatabaseLines(int count);
QString UndecodableDatabaseLines(int count);
QString CannotWriteDatabase(const core::files::FileError& error);
// At exit, when the entries added in this run could not be saved.
QString NewEntriesNotSaved(int count, const core::files::FileError& error);

}  // namespace ui::messages
