// Footprint codes as typed on the command line.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace cli {

// The code with a lower-case "x" written as the tool writes it: "2x3" -> "2X3".
std::string NormaliseSizeCode(std::string_view text);

// "1X1、1X2、…、2X4", for messages.
QString SizeCodeList();

}  // namespace cli
