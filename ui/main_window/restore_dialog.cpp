/*
 * Fills a table with the states of a request and shows, for the selected row, how that state
 * differs from the current one. The constructor builds everything once, picks a starting row,
 * calls ShowSelected by hand and then ties it to later changes of selection. ShowSelected puts the
 * row to the preview callback and fills the label and the list from the answer. The restore button
 * and a double-click both end in Cmd_restore_Click, which records the row and accepts the dialog.
 * Table rows and current_ share one index, so the table has to stay in the request's order.
 */
#include "ui/main_window/restore_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

// The type matches the list's size(), since std::min takes two values of one type.
constexpr qsizetype kListedLines = 1000;

// The colours of the grid's outlines, so that a line reads as its footprint does.
QColor ColourOf(const QString& line) {
    // The kind of a line is read from its first two characters, so the text the preview callback
    // returns has to keep these prefixes for the colours to appear.
    if (line.startsWith(QStringLiteral("新增"))) return QColor(0x00, 0x80, 0x00);
    if (line.startsWith(QStringLiteral("删除"))) return QColor(0xc0, 0x00, 0x00);
    // An invalid colour tells the caller to leave the item in the list's ordinary text colour.
    return {};
}

}  // namespace

RestoreDialog::RestoreDialog(const HistoryRequest& request, Purpose purpose, QWidget* parent)
    : QDialog(parent), preview_(request.preview) {
    // The flags are copied, as the callback is above, so the request itself is not needed once the
    // constructor returns.
    for (const BackupRow& row : request.rows) current_.push_back(row.current);
    const bool restoring = purpose == Purpose::Restore;
    setWindowTitle(restoring ? QStringLiteral("从备份恢复") : QStringLiteral("与其他文件比较"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const int rowCount = static_cast<int>(request.rows.size());
    LV_backups = new QTableWidget(rowCount, 4, this);
    LV_backups->setObjectName(QStringLiteral("LV_backups"));
    LV_backups->setHorizontalHeaderLabels({QStringLiteral("时间"), restoring ? QStringLiteral("状态") : QStringLiteral("文件"),
                                           QStringLiteral("物品"), QStringLiteral("大小")});
    LV_backups->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_backups->setSelectionMode(QAbstractItemView::SingleSelection);
    LV_backups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV_backups->verticalHeader()->hide();
    // The summary takes the room the others leave: it is what a row is read by.
    LV_backups->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for all sections, which would otherwise set this column back to its
    // contents' width.
    LV_backups->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int row = 0; row < rowCount; ++row) {
        const BackupRow& backup = request.rows[static_cast<std::size_t>(row)];
        LV_backups->setItem(row, 0, new QTableWidgetItem(backup.time));
        LV_backups->setItem(row, 1, new QTableWidgetItem(backup.summary));
        LV_backups->setItem(row, 2, new QTableWidgetItem(backup.records));
        LV_backups->setItem(row, 3, new QTableWidgetItem(backup.size));
        // The stretched column may be too narrow for the summary, so the tooltip carries it whole.
        LV_backups->item(row, 1)->setToolTip(backup.summary);
    }

    Lbl_difference = new QLabel(this);
    Lbl_difference->setObjectName(QStringLiteral("Lbl_difference"));
    Lbl_difference->setWordWrap(true);
    LV_difference = new QListWidget(this);
    LV_difference->setObjectName(QStringLiteral("LV_difference"));
    LV_difference->setToolTip(restoring ? QStringLiteral("恢复后，网格上绿框中的物品将新增，红框中的物品将删除。")
                                        : QStringLiteral("网格上绿框是此文件有而当前没有的物品，红框是当前有而此文件没有的物品。"));

    Cmd_restore = new QPushButton(QStringLiteral("恢复"), this);
    Cmd_restore->setObjectName(QStringLiteral("Cmd_restore"));
    // Made in both modes and merely hidden when comparing, so ShowSelected can enable or disable
    // it without asking for the purpose.
    Cmd_restore->setVisible(restoring);
    Cmd_close = new QPushButton(restoring ? QStringLiteral("取消") : QStringLiteral("关闭"), this);
    Cmd_close->setObjectName(QStringLiteral("Cmd_close"));
    connect(Cmd_restore, &QPushButton::clicked, this, &RestoreDialog::Cmd_restore_Click);
    connect(Cmd_close, &QPushButton::clicked, this, &QDialog::reject);
    if (restoring) connect(LV_backups, &QTableWidget::cellDoubleClicked, this, &RestoreDialog::Cmd_restore_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Cmd_restore);
    buttons->addWidget(Cmd_close);
    auto* column = new QVBoxLayout(this);
    column->addWidget(LV_backups, 3);
    column->addWidget(Lbl_difference);
    column->addWidget(LV_difference, 2);
    column->addLayout(buttons);
    resize(420, 440);  // narrow enough to stand beside the grid on a small screen

    // The first state a restore would bring back; the current one when there is no other.
    const auto firstOther = std::ranges::find(request.rows, false, &BackupRow::current);
    // With current flags true, false, false this selects row 1; with every flag true it falls back
    // to row 0. An empty table is left without a selection.
    if (rowCount > 0) LV_backups->selectRow(firstOther == request.rows.end() ? 0 : static_cast<int>(firstOther - request.rows.begin()));
    // Called by hand because the signal is not connected yet, and because an empty table would
    // send none.
    ShowSelected();
    connect(LV_backups, &QTableWidget::itemSelectionChanged, this, &RestoreDialog::ShowSelected);
}

std::optional<std::size_t> RestoreDialog::SelectedRow() const {
    const QList<QTableWidgetItem*> selected = LV_backups->selectedItems();
    // A selected row yields one item for each of its cells, all with the same row number, so the
    // first is enough.
    if (selected.isEmpty()) return std::nullopt;
    return static_cast<std::size_t>(selected.front()->row());
}

void RestoreDialog::ShowSelected() {
    const std::optional<std::size_t> row = SelectedRow();
    Cmd_restore->setEnabled(row && !current_[*row]);
    // The callback is also called with no row when nothing is selected and has to accept that.
    // Without a callback an empty difference stands in, as calling an empty std::function throws.
    const StateDifference difference = preview_ ? preview_(row) : StateDifference{};
    // True for an empty list as well, so the message appears both without rows and when the
    // current state is the only one.
    const bool none = std::ranges::all_of(current_, [](bool current) { return current; });
    Lbl_difference->setText(none ? QStringLiteral("还没有备份：每次修改前的状态都会备份在这里。") : difference.counts);
    LV_difference->clear();
    // A stash emptied against a full one differs in tens of thousands of records: the first
    // ones are listed, the counts above say how many there are in all.
    LV_difference->addItems(difference.lines.first(std::min(difference.lines.size(), kListedLines)));
    // With 1,250 lines, 1,000 are listed and this last item counts the other 250.
    if (difference.lines.size() > kListedLines) {
        LV_difference->addItem(QStringLiteral("……另有%1处不同").arg(difference.lines.size() - kListedLines));
    }
    for (int i = 0; i < LV_difference->count(); ++i) {
        QListWidgetItem* item = LV_difference->item(i);
        if (const QColor colour = ColourOf(item->text()); colour.isValid()) item->setForeground(colour);
    }
}

void RestoreDialog::Cmd_restore_Click() {
    // Checked again here because a double-click arrives without passing through the button's
    // enabled state.
    if (const std::optional<std::size_t> row = SelectedRow(); row && !current_[*row]) {
        // Set before accept(), so that the choice is in place when the dialog reports its result.
        chosen_ = row;
        accept();
    }
}

}  // namespace ui
