// The details window's decisions, apart from its widgets: what it shows for the row it was
// opened on, which footprints it offers, the database row its save command builds, and what
// the database file cannot hold.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/database/item_database.h"
#include "document/messages.h"
#include "ui/common/dialog_requests.h"
#include "ui/common/page.h"

namespace ui {

// The window's four fields, as the text boxes and the footprint list hold them.
struct DetailsFields {
    QString name;
    QString size;
    QString description;
    QString data;

    friend bool operator==(const DetailsFields&, const DetailsFields&) = default;
};

// A stash row shows its item data unchanged under footprint "1X1", with no name and no
// description; a database row shows its four fields.
DetailsFields PrefillDetails(const SelectedItem& item);

// The footprint list's entries: the seven codes, followed by shownSize when it is none of
// them, so that an entry with a hand-made footprint keeps it when saved again.
QStringList DetailsSizeEntries(const QString& shownSize);

// The new database row. A record from the stash is stored as its template, made from the
// data text as it stands when saving; data from the database is stored as it is.
core::DatabaseEntry BuildNewEntry(Page page, const DetailsFields& fields);

// Why the database file could not store entry: the first field (in window order) that holds
// "|" or CR LF, which would split the entry's line. Nothing when every field can be stored.
using document::messages::UnstorableFieldMessage;

}  // namespace ui
