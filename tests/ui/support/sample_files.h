// The small stash and database files the window tests open, as they lie on disk.
#pragma once

#include <string>

#include "hex_bytes.h"

namespace testing_support {

// The seed record at (0, 0), counted once.
inline const auto kSeedStash = Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03");
// Records at (0, 0) and (8, 2), listed as "1000A0000500F8" and "1000A00005A0F87C".
inline const auto kTwoRecords = Bytes("4A 4D 02 00 10 00 A0 00 05 00 F8 10 00 A0 00 05 A0 F8 7C");
// Two database entries.
inline const std::string kTwoEntries = "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n";

}  // namespace testing_support
