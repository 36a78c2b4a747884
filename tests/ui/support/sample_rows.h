// The rows the dialogs are opened on in tests, as the main window hands them over.
#pragma once

#include <QString>
#include <QStringList>
#include <QTest>
#include <string>

#include "core/database/item_database.h"
#include "ui/common/dialog_requests.h"

namespace testing_support {

// The seed entry of a new database.txt.
inline const core::DatabaseEntry kSeedEntry{"伊斯", "1X1", "6号符文", "1000A0000500F87CEF03"};
// The seed record's template, and the record placed at cell (3, 5) as the stash list shows it.
inline const QString kSeedTemplate = QStringLiteral("1000A0000500F87CEF03");
inline const QString kSeedAt3_5 = QStringLiteral("1000A000054CF97CEF03");

inline ui::SelectedItem StashRow(const QString& hex) { return ui::SelectedItem{ui::Page::Stash, hex, {}}; }

inline ui::SelectedItem DatabaseRow(const core::DatabaseEntry& entry) {
    return ui::SelectedItem{ui::Page::Database, {}, entry};
}

// A database row of which only the footprint and the data matter.
inline ui::SelectedItem DatabaseRow(const std::string& size, const std::string& data) {
    return DatabaseRow(core::DatabaseEntry{"名", size, "", data});
}

}  // namespace testing_support

namespace core {
// How QCOMPARE prints an entry that differs.
inline char* toString(const DatabaseEntry& e) {
    return QTest::toString(QStringList{QString::fromStdString(e.Name), QString::fromStdString(e.Size),
                                       QString::fromStdString(e.Description), QString::fromStdString(e.Data)}
                               .join(" | "));
}
}  // namespace core
