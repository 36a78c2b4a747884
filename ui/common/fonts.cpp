#include "ui/common/fonts.h"

#include <QStringList>

namespace ui {

namespace {
const QString kSongTi = QStringLiteral("宋体");
}

void InstallFontSubstitutions() {
    // Substitutes are tried only when "宋体" itself is missing, in this order: SimSun under its
    // Latin name, then CJK fonts that Linux desktops ship. Listing them costs nothing, while
    // asking which fonts are installed would load the whole font database at start-up.
    QFont::insertSubstitutions(kSongTi, {"SimSun", "NSimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                         "Noto Serif CJK SC", "AR PL UMing CN", "Droid Sans Fallback"});
}

QFont SongTi(double points) {
    QFont font(kSongTi);
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace ui
