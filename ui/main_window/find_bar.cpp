/*
 * Builds a one-line search bar and turns what happens in it into two signals, one for changed text
 * and one for a request to close. It neither searches nor hides itself: the receiver of the
 * signals does that and hands the number of hits back through SetMatchCount.
 */
#include "ui/main_window/find_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace ui {

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    Field = new QLineEdit(this);
    Field->setPlaceholderText(QStringLiteral("名称、占位、描述或数据"));
    Field->setAccessibleName(QStringLiteral("查找"));
    Count = new QLabel(this);
    // Room for a five-digit count is reserved up front, so the field doesn't change width as the
    // count changes.
    Count->setMinimumWidth(Count->fontMetrics().horizontalAdvance(QStringLiteral("32767件")));
    Count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Close = new QToolButton(this);
    Close->setText(QStringLiteral("×"));
    Close->setAutoRaise(true);
    Close->setToolTip(QStringLiteral("关闭查找 (Esc)"));
    // Clicking the button leaves the keyboard focus where it was.
    Close->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(Field, 1);
    row->addWidget(Count);
    row->addWidget(Close);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape is taken only while the focus is in the bar or its children, so it keeps its meaning
    // elsewhere in the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::closeRequested);
    connect(Close, &QToolButton::clicked, this, &FindBar::closeRequested);
    connect(Field, &QLineEdit::textChanged, this, &FindBar::textChanged);
}

QString FindBar::Text() const { return Field->text(); }

void FindBar::SetMatchCount(int count) { Count->setText(QStringLiteral("%1件").arg(count)); }

void FindBar::Open() {
    // Its icon is loaded from the style's images: paid for by the first search, not the start-up.
    Field->setClearButtonEnabled(true);
    show();
    raise();
    Field->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it at once.
    Field->selectAll();
}

}  // namespace ui
