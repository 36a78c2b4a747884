// What a drop on the main window opens: the first local file of the drop. Anything else (web
// addresses, plain text) is no file and opens nothing.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace ui {

struct DroppedFile {
    QString path;             // the file to open; empty when the drop holds no file
    bool othersLeft = false;  // more files came with it: the user is told that only one opened
};

DroppedFile ChooseDroppedFile(const QList<QUrl>& urls);

}  // namespace ui
