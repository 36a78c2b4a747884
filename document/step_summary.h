// One line on what a step of a stash's history changed, kept with the step so that the log of
// the history says more than the step's label: "导入4件 伊斯 2X2", "删除 盾牌 (3,4)",
// "外部修改：新增2件，删除1件".
#pragma once

#include <QString>
#include <string_view>

#include "core/compare/stash_compare.h"

namespace document {

// label: the step's ("导入", "删除", "outside", "restore …"); difference: the state before
// against the state after. firstAddedSize: the footprint ("2X2") of the first added record's
// entry, when the database knows it.
QString StepSummary(std::string_view label, const core::StashDifference& difference,
                    std::string_view firstAddedSize = {});

// The summary of an outside step whose state before is unknown (its bytes were never backed up).
QString UnknownOutsideSummary(std::size_t recordsNow);

}  // namespace document
