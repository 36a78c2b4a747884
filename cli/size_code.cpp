/*
 * Brings typed footprint codes to the tool's spelling and lists the known codes for messages.
 */
#include "cli/size_code.h"

#include <QStringList>
#include <algorithm>

#include "core/import/import_plan.h"

namespace cli {

std::string NormaliseSizeCode(std::string_view text) {
    std::string code(text);
    // Changes letters only; whether the code exists is not checked here.
    std::replace(code.begin(), code.end(), 'x', 'X');
    return code;
}

QString SizeCodeList() {
    QStringList codes;
    for (const std::string_view code : core::kSizeCodes) codes << QString::fromUtf8(code.data(), code.size());
    return codes.join(QStringLiteral("、"));
}

}  // namespace cli
