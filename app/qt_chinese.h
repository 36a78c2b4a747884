// Qt's own texts (buttons of message boxes, its file dialog, context menus of text boxes) in
// Chinese, whatever the system's language, like the rest of the tool.
#pragma once

class QCoreApplication;

namespace app {

// Loads qtbase_zh_CN.qm from Qt's translations folder into app. False when it is not there
// (then Qt's texts stay English).
bool InstallQtChinese(QCoreApplication& app);

}  // namespace app
