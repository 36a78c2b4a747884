// Undo and redo of the item database in the window: Ctrl+Z and Ctrl+Y act on the history of the
// page shown (the stash's on the stash page, the database's on the database page), and the
// database list's menu offers both.
#include <QAction>
#include <QTabBar>

#include "document/step_summary.h"
#include "ui/common/messages.h"
#include "ui/common/user_dialogs.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/row_list_view.h"

namespace ui {

void Form1::BuildDatabaseHistoryActions() {
    Act_undoDatabase = new QAction(QStringLiteral("撤销"), this);
    Act_redoDatabase = new QAction(QStringLiteral("重做"), this);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addActions({Act_undoDatabase, Act_redoDatabase});  // their keys work wherever the focus is
    LV_database->addActions({separator, Act_undoDatabase, Act_redoDatabase});
    connect(Act_undoDatabase, &QAction::triggered, this, [this] { TakeDatabaseStep(true); });
    connect(Act_redoDatabase, &QAction::triggered, this, [this] { TakeDatabaseStep(false); });
    connect(SSTab1_tabs, &QTabBar::currentChanged, this, &Form1::GiveUndoKeysToShownPage);
    // Another program's change, which may have made a step, ends in a reset.
    connect(&databaseModel_, &QAbstractItemModel::modelReset, this, &Form1::UpdateDatabaseActions);
    GiveUndoKeysToShownPage();
}

void Form1::GiveUndoKeysToShownPage() {
    const bool database = ShownPage() == Page::Database;
    const QList<QKeySequence> undo = {QKeySequence(Qt::CTRL | Qt::Key_Z)};
    const QList<QKeySequence> redo = {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    Act_undo->setShortcuts(database ? QList<QKeySequence>() : undo);
    Act_redo->setShortcuts(database ? QList<QKeySequence>() : redo);
    Act_undoDatabase->setShortcuts(database ? undo : QList<QKeySequence>());
    Act_redoDatabase->setShortcuts(database ? redo : QList<QKeySequence>());
    UpdateDatabaseActions();
}

void Form1::UpdateDatabaseActions() {
    // Read from the history on disk, which another program may have moved: only while the
    // page is shown, the one time the actions can be reached.
    if (ShownPage() != Page::Database) return;
    const core::backup::DatabaseUndoState state = database_.UndoState();
    Act_undoDatabase->setEnabled(state.CanUndo);
    Act_redoDatabase->setEnabled(state.CanRedo);
}

void Form1::TakeDatabaseStep(bool undo) {
    WaitForDatabase();
    const document::StepOutcome outcome = undo ? database_.Undo() : database_.Redo();
    ShowDatabaseAsSaved();
    TellDatabaseSaveFailed(outcome.Error);
    const QString notTaken = document::messages::DatabaseStepNotTaken(undo, document::LabelShown(outcome.Label), outcome);
    if (!notTaken.isEmpty()) dialogs_.ShowMessage(this, notTaken, messages::kNoTitle);
}

}  // namespace ui
