// The two ways IsValidUtf8 checks text, named so that tests can hold each to the other.
#pragma once

#include <string_view>

namespace core::utf8 {

// A byte at a time through a table of the byte ranges: runs on any processor.
bool IsValidByTable(std::string_view text);

// True where IsValidByBlocks can run: an x86-64 processor with SSSE3.
bool BlocksSupported();

// Sixteen bytes a step, each byte checked against the one to three before it with three
// nibble-indexed tables. Only where BlocksSupported().
bool IsValidByBlocks(std::string_view text);

}  // namespace core::utf8
