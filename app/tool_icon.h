// The tool's icon, built into the program so that it shows without an installed icon theme.
#pragma once

#include <QIcon>

namespace app {

// The icon's images from the program's resources, one a size. Each is decoded when a pixmap of
// about its size is first asked for, not when the icon is made: the desktop asks for one or two
// sizes, and decoding all of them costs more than a millisecond.
QIcon ToolIcon();

}  // namespace app
