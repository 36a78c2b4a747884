#include "ui/main_window/restore_dialog.h"

#include <QHeaderView>
#include <QTableWidget>

#include "ui/common/twips.h"
#include "ui/common/wrapping_button.h"

namespace ui {

RestoreDialog::RestoreDialog(const std::vector<BackupRow>& rows, QWidget* parent)
    : FixedDialog(QStringLiteral("从备份恢复"), 6600, 4200, parent) {
    LV_backups = Place(new QTableWidget(static_cast<int>(rows.size()), 3, this), "LV_backups",
                       TwipsRect(120, 120, 6360, 3300));
    LV_backups->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("物品"), QStringLiteral("大小")});
    LV_backups->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_backups->setSelectionMode(QAbstractItemView::SingleSelection);
    LV_backups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV_backups->verticalHeader()->hide();
    LV_backups->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const BackupRow& backup = rows[static_cast<std::size_t>(row)];
        LV_backups->setItem(row, 0, new QTableWidgetItem(backup.time));
        LV_backups->setItem(row, 1, new QTableWidgetItem(backup.records));
        LV_backups->setItem(row, 2, new QTableWidgetItem(backup.size));
    }
    LV_backups->resizeColumnsToContents();
    if (!rows.empty()) LV_backups->selectRow(0);

    Cmd_restore = Place(new WrappingButton(QStringLiteral("恢复"), this), "Cmd_restore", TwipsRect(3480, 3600, 1440, 450));
    Cmd_close = Place(new WrappingButton(QStringLiteral("取消"), this), "Cmd_close", TwipsRect(5040, 3600, 1440, 450));
    Cmd_restore->setEnabled(!rows.empty());
    connect(Cmd_restore, &QPushButton::clicked, this, &RestoreDialog::Cmd_restore_Click);
    connect(Cmd_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(LV_backups, &QTableWidget::cellDoubleClicked, this, &RestoreDialog::Cmd_restore_Click);
}

void RestoreDialog::Cmd_restore_Click() {
    const QList<QTableWidgetItem*> selected = LV_backups->selectedItems();
    if (selected.isEmpty()) return;
    chosen_ = static_cast<std::size_t>(selected.front()->row());
    accept();
}

}  // namespace ui
