// One line on what a step of a stash's history changed, kept with the step so that the log of
// the history says more than the step's label: "导入4件 伊斯 2X2", "删除 盾牌 (3,4)",
// "外部修改：新增2件，删除1件".
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

#include "core/compare/stash_compare.h"

namespace document {

// label: the step's ("导入", "删除", "outside", "restore …"); difference: the state before
// against the state after. firstAddedSize: the footprint ("2X2") of the first added record's
// entry, when the database knows it.
QString StepSummary(std::string_view label, const core::StashDifference& difference,
                    std::string_view firstAddedSize = {});

// "新增2件，删除1件": how many records of each kind differ; "无物品变化" when none do.
QString DifferenceCounts(const core::StashDifference& difference);

// The difference record by record, one line each, from the first state to the second:
// "新增 盾牌 (3,4)", "删除 伊斯 (0,0)", "移动 伊斯 (0,0)→(2,3)", "改变 盾牌 (3,4)".
QStringList DifferenceLines(const core::StashDifference& difference);

// A step's label as the user reads it: the tool's own two ("outside", "restore …") in Chinese
// ("外部修改", "恢复"), the others as they are ("删除", "添加"). For the stash's steps and the
// database's alike.
QString LabelShown(std::string_view label);

// What a step of the history changed, as its log shows it: the summary, or in histories kept
// before steps had one, the label ("外部修改" and "恢复" for the tool's own two). oldest: the
// step is the first the history keeps, which without a summary is the state the tool first saw.
QString StepLine(std::string_view label, std::string_view summary, bool oldest = false);

// The summary of an outside step whose state before is unknown (its bytes were never backed up).
QString UnknownOutsideSummary(std::size_t recordsNow);

}  // namespace document
