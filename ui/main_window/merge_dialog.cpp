/*
 * Shows what a merge would add and skip, and asks for consent. The constructor copies the
 * request's texts into the widgets and wires the two buttons to accept and reject; the merge
 * itself is left to the caller, who reads the answer from exec().
 */
#include "ui/main_window/merge_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

// Every widget gets the dialog as its parent and is deleted with it.
MergeDialog::MergeDialog(const MergeRequest& request, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("合并到物品数据库"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Summary = new QLabel(request.summary, this);
    Added = new QListWidget(this);
    Added->addItems(request.added);
    Skipped = new QListWidget(this);
    Skipped->addItems(request.skipped);
    for (QListWidget* list : {Added, Skipped}) list->setMinimumWidth(220);

    Merge = new QPushButton(QStringLiteral("合并"), this);
    // With nothing to add there is nothing to confirm, so the dialog can then only be cancelled or
    // closed.
    Merge->setEnabled(!request.added.isEmpty());
    Cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(Merge, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* lists = new QHBoxLayout;
    // Builds one titled column per list. The column layouts are created without a parent and come
    // under the dialog's layout through addLayout.
    for (const auto& [title, list] : {std::pair{QStringLiteral("新增"), Added}, std::pair{QStringLiteral("跳过（已有）"), Skipped}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(title, this));
        column->addWidget(list);
        lists->addLayout(column);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Merge);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addLayout(lists);
    layout->addLayout(buttons);
}

}  // namespace ui
