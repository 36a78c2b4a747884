#pragma once

namespace ui {

// The pages of the main window's list area; the shown page picks the list commands work on.
enum class Page { Stash = 0, Database = 1 };

}  // namespace ui
