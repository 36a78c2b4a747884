#include "ui/common/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace ui {

namespace {
const QString kSongTi = QStringLiteral("宋体");
}

void InstallFontSubstitutions() {
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(kSongTi)) return;
    // In order of preference: SimSun under its Latin name, then CJK fonts Linux desktops ship.
    const QStringList standIns = {"SimSun", "NSimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Serif CJK SC",
                                  "AR PL UMing CN", "Droid Sans Fallback"};
    QStringList available;
    for (const QString& family : standIns) {
        if (installed.contains(family)) available << family;
    }
    if (!available.isEmpty()) QFont::insertSubstitutions(kSongTi, available);
}

QFont SongTi(double points) {
    QFont font(kSongTi);
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace ui
