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
#ifndef Q_OS_WIN
    // Hinted, the CJK fonts that stand in go through FreeType's auto-hinter, which analyses the
    // font and then every glyph's outline before the glyph is measured or drawn: about a
    // millisecond of the start-up, and most of the cost of the main window's captions, for no
    // visible difference at these sizes. Windows draws 宋体 as it always does.
    font.setHintingPreference(QFont::PreferNoHinting);
#endif
    return font;
}

}  // namespace ui
