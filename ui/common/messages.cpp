#include "ui/common/messages.h"

namespace ui::messages {

QString ItemCount(int count) { return QStringLiteral("共有%1件物品").arg(count); }

QString Reason(const core::files::FileError& error) {
    using core::files::FileErrorKind;
    QString reason;
    switch (error.Kind) {
        case FileErrorKind::None: return {};
        case FileErrorKind::NotFound: reason = QStringLiteral("文件不存在"); break;
        case FileErrorKind::NotAFile: reason = QStringLiteral("这不是一个普通文件（可能是文件夹或设备）"); break;
        case FileErrorKind::TooLarge: reason = QStringLiteral("文件太大，不是共享仓库文件"); break;
        case FileErrorKind::OpenFailed: reason = QStringLiteral("无法打开文件"); break;
        case FileErrorKind::ReadFailed: reason = QStringLiteral("读取文件时出错"); break;
        case FileErrorKind::WriteFailed: reason = QStringLiteral("无法写入（文件夹只读或磁盘已满？）"); break;
        case FileErrorKind::CommitFailed: reason = QStringLiteral("无法替换原文件"); break;
    }
    if (!error.Detail.empty()) reason += QStringLiteral("\n") + QString::fromStdString(error.Detail);
    return reason;
}

QString CannotReadStash(const QString& path, const core::files::FileError& error) {
    return QStringLiteral("无法读取文件：%1\n%2").arg(path, Reason(error));
}

QString CannotClearStash(const QString& path, const core::files::FileError& error) {
    return QStringLiteral("无法清空共享仓库：%1\n%2\n文件保持不变。").arg(path, Reason(error));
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
