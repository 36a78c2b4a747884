/*
 * Builds the preview of another stash state against the open one. The state's own layout supplies
 * the picture and names, and one comparison supplies both the outlines and the difference text, so
 * the two agree. Red footprints are looked up in the open stash's layout and green ones in the
 * state's, since each record index counts within its own scan.
 */
#include "ui/main_window/state_preview.h"

#include <algorithm>

#include "document/step_summary.h"

namespace ui {

namespace {

// Each footprint once: records stacked on one place are outlined once.
void Outline(std::vector<GridOutline>& outlines, core::GridRect covered, bool red) {
    if (covered.Empty()) return;  // its own cell lies off the grid
    const GridOutline outline{covered, red};
    if (std::ranges::find(outlines, outline) == outlines.end()) outlines.push_back(outline);
}

}  // namespace

StatePreview PreviewOfState(const core::StashSnapshot& now, const core::GridLayout& nowLayout,
                            const core::StashSnapshot& state, const core::TemplateIndex& index,
                            const core::EntryTable& entries) {
    const core::GridLayout stateLayout = core::GridLayout::Build(state.Bytes, state.Scan.Items, index, entries);
    // The open stash goes first, so Removed holds what only it has and Added what only the state
    // has; swapping the arguments would reverse the colours and the wording.
    const core::StashDifference difference =
        core::CompareStashes({now.Bytes, now.Scan.Items}, {state.Bytes, state.Scan.Items}, index, entries);

    StatePreview preview;
    preview.Picture = PictureOf(stateLayout, std::nullopt);
    preview.Picture.Names = NamesOf(stateLayout, entries);
    std::vector<GridOutline>& outlines = preview.Picture.Outlines;
    // A record's index in the layout is its index in its own scan, as CompareStashes gives it.
    const auto inState = [&](const core::ComparedRecord& record) { return stateLayout.CoveredBy(record.Record); };
    const auto inNow = [&](const core::ComparedRecord& record) {
        // The layout comes from the caller apart from the scan, so the index is checked against
        // it: with 5 records laid out, index 5 gives an empty rectangle, which Outline drops.
        return record.Record < nowLayout.RecordCount() ? nowLayout.CoveredBy(record.Record) : core::GridRect{};
    };
    for (const core::ComparedRecord& record : difference.Removed) Outline(outlines, inNow(record), true);
    // A moved record is outlined twice, here from its old place and below, in green, from its new
    // one.
    for (const core::MovedRecord& moved : difference.Moved) Outline(outlines, inNow(moved.From), true);
    for (const core::ChangedRecord& changed : difference.Changed) Outline(outlines, inNow(changed.Before), true);
    for (const core::ComparedRecord& record : difference.Added) Outline(outlines, inState(record), false);
    for (const core::MovedRecord& moved : difference.Moved) Outline(outlines, inState(moved.To), false);
    for (const core::ChangedRecord& changed : difference.Changed) Outline(outlines, inState(changed.After), false);

    preview.Marks = state.Scan.Cells;
    preview.Difference.counts = difference.Same()
                                    ? QStringLiteral("与当前相同")
                                    : QStringLiteral("与当前相比：") + document::DifferenceCounts(difference);
    preview.Difference.lines = document::DifferenceLines(difference);
    return preview;
}

}  // namespace ui
