// One change of a text as the bytes it replaced: what the database's history keeps for most of
// its states instead of a whole copy, since a change of a large database touches a line or two.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/text_change.h"

namespace core::backup {

// The patch that turns from into to: the common start and end are left out, the middle of to is
// kept. A header line "qx7-patch 1 <start> <removed>" and then the inserted bytes.
std::string MakeTextPatch(std::string_view from, std::string_view to);
// The same patch from the change between from and to, found already.
std::string MakeTextPatch(std::string_view to, const core::TextChange& change);

// to, from from and the patch MakeTextPatch made of them; nothing for anything that is not a
// patch, or one that does not fit from.
std::optional<std::string> ApplyTextPatch(std::string_view from, std::string_view patch);

}  // namespace core::backup
