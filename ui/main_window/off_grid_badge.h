// "格子外N件": a small badge under the grid, shown while records lie off it, in the strip of
// the window between the grid and the window's edge (no other widget moves for it). A click
// selects those records; its tooltip names them as the grid's border does.
#pragma once

#include <QString>
#include <QToolButton>
#include <functional>

namespace ui {

class StashGridView;

class OffGridBadge final : public QToolButton {
    Q_OBJECT
public:
    struct Parts {
        std::function<void()> selectOffGrid;
        std::function<QString()> toolTip;
    };
    // Made on the grid's parent, under the grid; follows the grid's picture.
    OffGridBadge(StashGridView& grid, Parts parts);

    static QString Caption(std::size_t offGrid) { return QStringLiteral("格子外%1件").arg(offGrid); }

protected:
    bool event(QEvent* event) override;

private:
    void Follow();

    StashGridView& grid_;
    Parts parts_;
};

}  // namespace ui
