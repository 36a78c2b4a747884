/*
 * Turns the difference between two states of a stash into the Chinese text a user reads.
 * StepSummary picks a wording by the step's label and takes its numbers from the difference alone;
 * labels without a wording of their own fall back to the label and DifferenceCounts.
 * DifferenceLines spells the same difference out record by record, and StepLine settles what to
 * show for a step, with or without a summary. Nothing here keeps state, so calls may come in any
 * order.
 */
#include "document/step_summary.h"

#include <QStringList>

#include "core/backup/history.h"

namespace document {

namespace {

QString NameOf(const core::ComparedRecord& record) {
    return record.Name.empty() ? QStringLiteral("未知物品") : QString::fromStdString(record.Name);
}

QString CellOf(const core::ComparedRecord& record) { return QStringLiteral("(%1,%2)").arg(record.X).arg(record.Y); }

}  // namespace

QString DifferenceCounts(const core::StashDifference& difference) {
    QStringList parts;
    // Kinds with a count of zero are left out, so two added and one removed give "新增2件，删除1件" with
    // no mention of moves or changes.
    const auto add = [&](const char16_t* kind, std::size_t count) {
        if (count > 0) parts << QString::fromUtf16(kind) + QString::number(count) + QStringLiteral("件");
    };
    add(u"新增", difference.Added.size());
    add(u"删除", difference.Removed.size());
    add(u"移动", difference.Moved.size());
    add(u"改变", difference.Changed.size());
    return parts.isEmpty() ? QStringLiteral("无物品变化") : parts.join(QStringLiteral("，"));
}

QStringList DifferenceLines(const core::StashDifference& difference) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(difference.Added.size() + difference.Removed.size() + difference.Moved.size() +
                                         difference.Changed.size()));
    const auto line = [](const char16_t* kind, const core::ComparedRecord& record) {
        return QString::fromUtf16(kind) + ' ' + NameOf(record) + ' ' + CellOf(record);
    };
    for (const core::ComparedRecord& record : difference.Added) lines << line(u"新增", record);
    for (const core::ComparedRecord& record : difference.Removed) lines << line(u"删除", record);
    // The name and first cell come from From, and only the cell from To. The + binds tighter than
    // <<, so the whole text is appended as one line.
    for (const core::MovedRecord& moved : difference.Moved) lines << line(u"移动", moved.From) + QStringLiteral("→") + CellOf(moved.To);
    // Only the state before is shown, so the cell is the one the record had there.
    for (const core::ChangedRecord& changed : difference.Changed) lines << line(u"改变", changed.Before);
    return lines;
}

namespace {

// "导入4件 伊斯 2X2": how many came in and what the first one is.
QString Added(const QString& verb, const core::StashDifference& difference, std::string_view size) {
    QString text = verb + QString::number(difference.Added.size()) + QStringLiteral("件");
    // front() needs a record: with none added the text ends at the count, as in "导入0件".
    if (difference.Added.empty()) return text;
    text += ' ' + NameOf(difference.Added.front());
    if (!size.empty()) text += ' ' + QString::fromUtf8(size.data(), static_cast<qsizetype>(size.size()));
    return text;
}

// "删除 盾牌 (3,4)" for one record, "删除3件" for more.
QString Removed(const QString& verb, const core::StashDifference& difference) {
    // None removed takes the counting form below, "删除0件", so front() is reached with exactly one
    // record.
    if (difference.Removed.size() == 1) {
        const core::ComparedRecord& record = difference.Removed.front();
        return verb + ' ' + NameOf(record) + ' ' + CellOf(record);
    }
    return verb + QString::number(difference.Removed.size()) + QStringLiteral("件");
}

// "移动 盾牌 (3,4)→(5,6)" for one record, "移动2件" for more.
QString Moved(const core::StashDifference& difference) {
    if (difference.Moved.size() == 1) {
        const core::MovedRecord& moved = difference.Moved.front();
        return QStringLiteral("移动 ") + NameOf(moved.From) + ' ' + CellOf(moved.From) + QStringLiteral("→") + CellOf(moved.To);
    }
    return QStringLiteral("移动") + QString::number(difference.Moved.size()) + QStringLiteral("件");
}

}  // namespace

QString StepSummary(std::string_view label, const core::StashDifference& difference, std::string_view firstAddedSize) {
    const QString verb = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    // Labels are compared byte for byte, so these literals must match the stored UTF-8 text
    // exactly.
    if (label == "导入" || label == "放入") return Added(verb, difference, firstAddedSize);
    if (label == "删除" || label == "取出") return Removed(verb, difference);
    if (label == "移动") return Moved(difference);
    if (label == "清空") return QStringLiteral("清空，删除") + QString::number(difference.Removed.size()) + QStringLiteral("件");
    if (label == "整理") return QStringLiteral("整理，移动") + QString::number(difference.Moved.size()) + QStringLiteral("件");
    if (label == core::backup::kOutsideLabel) return QStringLiteral("外部修改：") + DifferenceCounts(difference);
    // Only the start is compared, because more text may follow it in the label; that rest is
    // dropped from the summary.
    if (label.starts_with("restore")) return QStringLiteral("恢复：") + DifferenceCounts(difference);
    return verb + QStringLiteral("：") + DifferenceCounts(difference);
}

QString LabelShown(std::string_view label) {
    if (label == core::backup::kOutsideLabel) return QStringLiteral("外部修改");
    if (label.starts_with("restore")) return QStringLiteral("恢复");
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

QString StepLine(std::string_view label, std::string_view summary, bool oldest) {
    // A summary wins even for the oldest step; the oldest flag matters only without one.
    if (!summary.empty()) return QString::fromUtf8(summary.data(), static_cast<qsizetype>(summary.size()));
    if (oldest) return QStringLiteral("最早记录的状态");
    return LabelShown(label);
}

QString UnknownOutsideSummary(std::size_t recordsNow) {
    return QStringLiteral("外部修改：之前的状态未保存，现有%1件").arg(recordsNow);
}

}  // namespace document
