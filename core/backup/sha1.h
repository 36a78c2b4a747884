// SHA-1 of bytes as 40 lower-case hex digits: names backup folders and tells states apart.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace core::backup {

std::string Sha1Hex(std::span<const std::uint8_t> bytes);

}  // namespace core::backup
