/*
 * Walks the dropped URLs in order, keeps the first local file and stops at the second, which is
 * enough to set othersLeft.
 */
#include "ui/main_window/dropped_files.h"

#include <QDir>

namespace ui {

DroppedFile ChooseDroppedFile(const QList<QUrl>& urls) {
    DroppedFile chosen;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty()) continue;
        if (!chosen.path.isEmpty()) {
            chosen.othersLeft = true;
            break;
        }
        chosen.path = QDir::toNativeSeparators(url.toLocalFile());
    }
    return chosen;
}

}  // namespace ui
