// The few things that neither Qt nor the standard library do the same on every platform the
// tool runs on. Everything else stays portable code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace core::files {

// Standard output and standard error carry UTF-8 that the terminal shows as such: on Windows
// the console's code page is set to UTF-8 (output redirected to a file is UTF-8 bytes anyway);
// elsewhere nothing is to be done.
void UseUtf8Console();

// The UTF-8 text of bytes in the GB18030 code page through the system (code page 54936 on
// Windows; where that is missing, as under Wine, its GBK part through code page 936); nothing
// when they are not valid there or the system has no such converter.
std::optional<std::string> SystemDecodeGb18030(std::string_view bytes);

// True when SystemDecodeGb18030 reads GB18030 whole, four-byte sequences included.
bool SystemHasFourByteGb18030();

// How many names the file at path has. On Windows the standard library does not tell (it
// reports 1 for every file), so the system is asked directly.
std::uintmax_t HardLinkCount(const std::filesystem::path& path, std::error_code& error);

}  // namespace core::files
