// Every text the windows show in a message box, in one place.
#pragma once

#include <QString>

#include "core/files/file_io.h"

namespace ui::messages {

inline const QString kOpenTitle = QStringLiteral("QX7");
inline const QString kCopyTitle = QStringLiteral("7XQ");
inline const QString kNoTitle;  // the box shows the application's name, kAppTitle
inline const QString kAppTitle = QStringLiteral("QX7共享仓库工具");

inline const QString kFileMissing = QStringLiteral("文件不存在");
inline const QString kFormatError = QStringLiteral("格式错误");
inline const QString kCopied = QStringLiteral("已复制");
inline const QString kOnlyOneFileOpened = QStringLiteral("一次只能打开一个文件，已打开第一个。");

// "共有N件物品"
QString ItemCount(int count);

// Why a file operation failed, in Chinese, with the system's own words after it.
QString Reason(const core::files::FileError& error);

QString CannotReadStash(const QString& path, const core::files::FileError& error);
QString CannotClearStash(const QString& path, const core::files::FileError& error);
QString CannotCreateDatabase(const QString& path, const core::files::FileError& error);
QString CannotReadDatabase(const QString& path, const QString& reason);
QString CannotSaveDatabase(const QString& path, const core::files::FileError& error);

// Start-up, about database.txt.
inline const QString kReadLfDatabase = QStringLiteral("数据库文件使用LF换行，是否按行读取？");
QString Gb18030DatabaseLines(int count);
QString UndecodableDatabaseLines(int count);
QString CannotWriteDatabase(const core::files::FileError& error);
// At exit, when the entries added in this run could not be saved.
QString NewEntriesNotSaved(int count, const core::files::FileError& error);

}  // namespace ui::messages
