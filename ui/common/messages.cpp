/*
 * Fills values such as counts, paths and error reasons into fixed Chinese texts and returns the
 * finished strings; showing them is left to the caller. File errors become words through Reason,
 * and save errors through document::messages.
 */
#include "ui/common/messages.h"

namespace ui::messages {

QString ItemCount(int count) { return QStringLiteral("共有%1件物品").arg(count); }

QString CannotCreateDatabase(const QString& path, const core::files::FileError& error) {
    return QStringLiteral("无法创建物品数据库：%1\n%2\n本次以空数据库启动。").arg(path, Reason(error));
}

// Both values go in with one arg call, which replaces %1 and %2 in a single pass. With chained
// calls, a path containing "%2" would have the reason written into it.
QString CannotReadDatabase(const QString& path, const QString& reason) {
    return QStringLiteral("无法读取物品数据库：%1\n%2\n本次以空数据库启动；第一次保存时原文件会改名保存在旁边，不会丢失。")
        .arg(path, reason);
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

QString DatabaseNotText(const QString& path) {
    return document::messages::DatabaseNotText(path) +
           QStringLiteral("\n本次以空数据库启动，文件保持不变；新增的条目要等文件改存为UTF-8或GB18030编码后才能保存。");
}

QString NewEntriesNotSaved(int count, const document::SaveError& error) {
    // Chaining works here because the count adds only digits and the reason goes in last.
    return QStringLiteral("有%1条新条目未能保存到数据库文件：%2").arg(count).arg(document::messages::DatabaseSaveReason(error));
}

QString TakenOutButNotRemoved(const QString& why) {
    return QStringLiteral("物品已保存到物品数据库，但没有从共享仓库取出，共享仓库未改变。\n%1").arg(why);
}

QString RemoveAllSameCaption(std::size_t count) { return QStringLiteral("删除全部相同物品（%1件）").arg(count); }

}  // namespace ui::messages
