// The import window's decisions, apart from its widgets: what it starts from for the row it
// was opened on, and what the confirm command makes of the import's outcome.
#pragma once

#include <QString>
#include <optional>

#include "core/import/apply_import.h"
#include "core/import/import_writer.h"
#include "document/messages.h"
#include "ui/common/dialog_requests.h"

namespace ui {

struct ImportPrefill {
    QString size;  // one of the seven footprint codes
    QString data;  // the record text to import

    friend bool operator==(const ImportPrefill&, const ImportPrefill&) = default;
};

// A stash row starts with the template of its item data, at the footprint of the database
// entry that names it (so that plan and preview match what the grid draws), else at "1X1"; a
// database row with its own footprint and its data unchanged. A footprint that is none of the
// seven codes cannot be picked, so such a row starts at "1X1" as well.
ImportPrefill PrefillImport(const SelectedItem& item);

// The message for a refused import; nothing for None and for an odd-length record text,
// which is refused silently.
using document::messages::RefusalMessage;

struct ConfirmOutcome {
    bool completed;                  // the write is done: the window closes and the stash is reloaded
    std::optional<QString> message;  // the window stays open
    QString title;                   // of the message; empty: none of its own
};

// What the confirm command does once ApplyImport has run on the file at stashPath, for an
// import of asked copies.
ConfirmOutcome DescribeConfirm(const core::ApplyImportResult& result, const QString& stashPath, int asked = 0);

}  // namespace ui
