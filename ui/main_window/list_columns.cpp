/*
 * Supplies the headers and cell texts of the stash and database lists, chosen by column number. A
 * number without a case of its own gets the last column's text, so a column added to either enum
 * needs a case in both Header and Text.
 */
#include "ui/main_window/list_columns.h"

#include <algorithm>
#include <string>

namespace ui {

QString StashColumns::Header(int column) {
    switch (column) {
        case X: return QStringLiteral("X");
        case Y: return QStringLiteral("Y");
        default: return QStringLiteral("物品数据");
    }
}

QString StashColumns::Text(std::span<const std::uint8_t> record, const core::StashItem& item, int column) {
    switch (column) {
        case X: return QString::number(item.X);
        case Y: return QString::number(item.Y);
        default: return ShownHex(record);
    }
}

QString StashColumns::ShownHex(std::span<const std::uint8_t> record) {
    std::string hex;
    // The min keeps first() within the span, which it must not exceed. A record of 3000 bytes
    // passes on 2048 and gains the "…" below; one of exactly 2048 is shown whole, without it.
    core::AppendHex(record.first(std::min(record.size(), kShownBytes)), hex);
    QString text = QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size()));
    if (record.size() > kShownBytes) text += QStringLiteral("…");
    return text;
}

QString DatabaseColumns::Header(int column) {
    switch (column) {
        case Name: return QStringLiteral("名称");
        case Size: return QStringLiteral("占位");
        case Description: return QStringLiteral("说明");
        default: return QStringLiteral("数据");
    }
}

QString DatabaseColumns::Text(const core::EntryView& entry, int column) {
    const std::string_view text = column == Name          ? entry.Name
                                  : column == Size        ? entry.Size
                                  : column == Description ? entry.Description
                                                          : entry.Data;
    // A string_view need not end in a null, so its length goes along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace ui
