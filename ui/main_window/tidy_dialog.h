// The tidy-up's confirmation, opened beside the grid that previews it: how many records move,
// the records it leaves where they are ("N件放不下" in red, and those off the grid), and
// "应用" / "取消".
#pragma once

#include <QDialog>

#include "ui/common/dialog_requests.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace ui {

class TidyDialog final : public QDialog {
    Q_OBJECT
public:
    TidyDialog(const TidyRequest& request, QWidget* parent = nullptr);

    QLabel* Summary;
    QLabel* NoRoomTitle;
    QListWidget* LeftAlone;  // hidden when every record finds its place
    QPushButton* Apply;
    QPushButton* Cancel;
};

}  // namespace ui
