#include "ui/common/messages.h"

namespace ui::messages {

QString ItemCount(int count) { return QStringLiteral("共有%1件物品").arg(count); }

QString Reason(const core::files::FileError& error) {
    using core::files::FileErrorCause;
    using core::files::FileErrorKind;
    switch (error.Cause) {
        case FileErrorCause::NoSuchFile: return QStringLiteral("文件不存在");
        case FileErrorCause::NoPermission: return QStringLiteral("没有权限访问该文件或文件夹");
        case FileErrorCause::ReadOnlyFileSystem: return QStringLiteral("磁盘或文件夹是只读的");
        case FileErrorCause::DiskFull: return QStringLiteral("磁盘已满");
        case FileErrorCause::InUse: return QStringLiteral("文件正被其他程序使用");
        case FileErrorCause::NotAFile: return QStringLiteral("这不是一个普通文件（可能是文件夹或设备）");
        case FileErrorCause::TooLarge: return QStringLiteral("文件太大，不是共享仓库文件");
        case FileErrorCause::Unknown: break;
    }
    // The system gave no cause the user can act on: say at least which step failed.
    switch (error.Kind) {
        case FileErrorKind::None: return {};
        case FileErrorKind::NotFound: return QStringLiteral("文件不存在");
        case FileErrorKind::NotAFile: return QStringLiteral("这不是一个普通文件（可能是文件夹或设备）");
        case FileErrorKind::TooLarge: return QStringLiteral("文件太大，不是共享仓库文件");
        case FileErrorKind::OpenFailed: return QStringLiteral("无法打开文件");
        case FileErrorKind::ReadFailed: return QStringLiteral("读取文件时出错");
        case FileErrorKind::WriteFailed: return QStringLiteral("无法写入文件");
        case FileErrorKind::CommitFailed: return QStringLiteral("无法替换原文件");
    }
    return {};
}

QString CannotReadStash(const QString& path, const core::files::FileError& error) {
    return QStringLiteral("无法读取文件：%1\n%2").arg(path, Reason(error));
}

QString CannotCreateDatabase(const QString& path, const core::files::FileError& error) {
    return QStringLiteral("无法创建物品数据库：%1\n%2\n本次以空数据库启动。").arg(path, Reason(error));
}

QString CannotReadDatabase(const QString& path, const QString& reason) {
    return QStringLiteral("无法读取物品数据库：%1\n%2\n本次以空数据库启动；第一次保存时原文件会改名保存在旁边，不会丢失。")
        .arg(path, reason);
}

QString CannotSaveDatabase(const QString& path, const core::files::FileError& error) {
    return QStringLiteral("无法保存物品数据库：%1\n%2\n原文件保持不变，本次的修改未能保存。").arg(path, Reason(error));
}

QString CommitFailed(const QString& action, const QString& path, const core::backup::CommitResult& result) {
    using core::backup::CommitStatus;
    switch (result.Status) {
        case CommitStatus::Ok:
        case CommitStatus::NothingToUndo:
        case CommitStatus::NothingToRedo: return {};
        case CommitStatus::FileMissing: return kFileMissing;
        case CommitStatus::ChangedOnDisk: return kChangedOutside;
        case CommitStatus::ReadFailed:
        case CommitStatus::WriteFailed:
            return QStringLiteral("无法%1：%2\n%3\n文件保持不变。").arg(action, path, Reason(result.Error));
        case CommitStatus::BackupFailed:
            return QStringLiteral("无法%1：%2\n无法保存备份：%3\n为免丢失数据，文件保持不变。")
                .arg(action, path, Reason(result.Error));
        case CommitStatus::LockFailed:
            return QStringLiteral("无法%1：%2\n另一个程序正在修改此文件，请稍后再试。").arg(action, path);
        case CommitStatus::NoSuchBackup:
            return QStringLiteral("无法%1：%2\n该备份已不存在或无法读取。").arg(action, path);
    }
    return {};
}

QString Gb18030DatabaseLines(int count) {
    return QStringLiteral("数据库文件中有%1行不是UTF-8编码，已按GB18030读取，保存时将转为UTF-8。").arg(count);
}

QString UndecodableDatabaseLines(int count) {
    return QStringLiteral("数据库文件中有%1行无法识别编码，已原样保留。").arg(count);
}

QString CannotWriteDatabase(const core::files::FileError& error) {
    return QStringLiteral("数据库文件无法写入：%1。本次新增的条目将不会保存。").arg(Reason(error));
}

QString NewEntriesNotSaved(int count, const core::files::FileError& error) {
    return QStringLiteral("有%1条新条目未能保存到数据库文件：%2").arg(count).arg(Reason(error));
}

}  // namespace ui::messages
