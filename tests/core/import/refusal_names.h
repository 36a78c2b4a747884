// Lets GoogleTest print an ImportRefusal by name instead of by number.
#pragma once

#include <ostream>

#include "core/import/import_writer.h"

namespace core {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// refusal added without a name here.
inline const char* RefusalName(ImportRefusal refusal) {
    switch (refusal) {
        case ImportRefusal::None: return "None";
        case ImportRefusal::OddLength: return "OddLength";
        case ImportRefusal::NotHex: return "NotHex";
        case ImportRefusal::TooShort: return "TooShort";
        case ImportRefusal::CountOutOfRange: return "CountOutOfRange";
        case ImportRefusal::NotAStash: return "NotAStash";
        case ImportRefusal::RecordCountFull: return "RecordCountFull";
        case ImportRefusal::RowByteOverflow: return "RowByteOverflow";
        case ImportRefusal::WouldBreakStash: return "WouldBreakStash";
    }
    // Reached only by a value outside the enumerators above, such as a cast integer.
    return "?";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the enum's namespace.
inline void PrintTo(ImportRefusal refusal, std::ostream* out) { *out << RefusalName(refusal); }

}  // namespace core
