/*
 * Builds the tidy-up confirmation from a finished request: the counts and the list are fixed at
 * construction. It moves nothing itself; the caller learns the choice from the dialog's accepted
 * or rejected result.
 */
#include "ui/main_window/tidy_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

TidyDialog::TidyDialog(const TidyRequest& request, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("整理共享仓库"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Summary = new QLabel(request.moving > 0 ? QStringLiteral("将移动%1件物品，移动后的位置以绿框显示。").arg(request.moving)
                                            : QStringLiteral("没有需要移动的物品。"),
                         this);
    Summary->setWordWrap(true);
    NoRoomTitle = new QLabel(QStringLiteral("%1件放不下").arg(request.noRoom), this);
    NoRoomTitle->setStyleSheet(QStringLiteral("color: #c00000;"));
    LeftAlone = new QListWidget(this);
    LeftAlone->addItems(request.leftAlone);
    // Colour is set on each item, so this has to follow addItems, which creates them.
    for (int row = 0; row < LeftAlone->count(); ++row) LeftAlone->item(row)->setForeground(QColor(0xc0, 0, 0));
    // Caps the height so that a long list scrolls instead of stretching the dialog.
    LeftAlone->setMaximumHeight(140);
    const bool anyLeft = !request.leftAlone.isEmpty();
    NoRoomTitle->setVisible(anyLeft);
    LeftAlone->setVisible(anyLeft);

    Apply = new QPushButton(QStringLiteral("应用"), this);
    // With nothing to move, Apply is disabled and is not made the default button, leaving Cancel
    // to close the dialog; with moving at 3, it is both enabled and the default.
    Apply->setEnabled(request.moving > 0);
    Apply->setDefault(request.moving > 0);
    Cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(Apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Apply);
    buttons->addWidget(Cancel);
    // Constructed with the dialog as parent, this becomes its layout, and addLayout below hands it
    // the button row.
    auto* column = new QVBoxLayout(this);
    column->addWidget(Summary);
    column->addWidget(NoRoomTitle);
    column->addWidget(LeftAlone);
    column->addLayout(buttons);
    setMinimumWidth(260);
}

}  // namespace ui
