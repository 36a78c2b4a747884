// Text in the Chinese code page GB18030, as older Windows editors save it. The one place that
// knows how the platform decodes it (ICU through Qt here; code page 54936 on Windows).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core::files {

// The UTF-8 text of bytes read as GB18030, or nothing when they are not valid GB18030.
std::optional<std::string> DecodeGb18030(std::string_view bytes);

// False where only GB18030's two-byte part (GBK) can be read, as under Wine: a four-byte
// sequence then reads as nothing, and its line is kept byte for byte.
bool DecodesFourByteGb18030();

}  // namespace core::files
