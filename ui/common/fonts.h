// The interface asks for "宋体" (SimSun). Where it is not installed, an installed CJK font stands
// in, so Chinese text renders as glyphs everywhere.
#pragma once

#include <QFont>

namespace ui {

// Registers the stand-in for "宋体"; call once after the QApplication exists.
void InstallFontSubstitutions();

// "宋体" at the given size in points, regular weight; unhinted where FreeType draws it.
QFont SongTi(double points);

}  // namespace ui
