#pragma once

#include <QHeaderView>

namespace ui {

// The column header of the window's lists. Their sections are never drawn highlighted, so they
// are measured in the font they are drawn in: Qt measures every section in a bold copy of the
// font, for the highlighted one it draws bold, and that bold font is one more font to load
// before the window can show.
class ListHeader final : public QHeaderView {
    Q_OBJECT
public:
    explicit ListHeader(QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

}  // namespace ui
