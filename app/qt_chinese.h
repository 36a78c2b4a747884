// Qt's own texts (buttons of message boxes, its file dialog, context menus of text boxes) and
// the sizes, dates and file types its file dialog shows, in Chinese whatever the system's
// language, like the rest of the tool.
#pragma once

class QCoreApplication;

namespace app {

// Makes the system locale that Qt reads at start-up Chinese for messages and dates, before the
// application object exists: Qt's file dialog formats sizes and dates in the system locale, not
// in the default one. Elsewhere the system's own dialog is used, which follows the system.
void UseChineseSystemLocale();

// Loads qtbase_zh_CN.qm from Qt's translations folder into app, with the few file dialog texts
// it lacks, and makes Chinese the default locale. False when the file is not there (then Qt's
// texts stay English).
bool InstallQtChinese(QCoreApplication& app);

}  // namespace app
