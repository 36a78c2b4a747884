#include "ui/main_window/list_header.h"

#include <QStyleOptionHeader>

namespace ui {

ListHeader::ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // What a table gives the header it makes itself; the sections are not highlighted.
    setSectionsClickable(true);
    setHighlightSections(false);
}

QSize ListHeader::sectionSizeFromContents(int logicalIndex) const {
    if (highlightSections() || model() == nullptr) return QHeaderView::sectionSizeFromContents(logicalIndex);
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

}  // namespace ui
