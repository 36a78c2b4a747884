// The preview of entries merged into the item database: the summary ("新增N件，跳过M件重复"),
// the entries to be added and those skipped as already present, and "合并" / "取消".
#pragma once

#include <QDialog>

#include "ui/common/dialog_requests.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace ui {

class MergeDialog final : public QDialog {
    Q_OBJECT
public:
    MergeDialog(const MergeRequest& request, QWidget* parent = nullptr);

    QLabel* Summary;
    QListWidget* Added;
    QListWidget* Skipped;
    QPushButton* Merge;
    QPushButton* Cancel;
};

}  // namespace ui
