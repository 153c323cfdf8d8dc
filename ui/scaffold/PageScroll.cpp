#include "ui/scaffold/PageScroll.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mulvo::window {

PageScroll::PageScroll(QWidget* header, QWidget* content, int maxWidth, QWidget* parent)
    : QScrollArea(parent),
      column_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No stop of its own for Tab, which would show nothing: the focus goes
    // to the controls, and the page scrolls to each.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    // The root paints the page's background.
    viewport()->setAutoFillBackground(false);

    auto* stack = new QVBoxLayout(column_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(gap);
    if (header) stack->addWidget(header);
    if (content) stack->addWidget(content);
    column_->setMaximumWidth(maxWidth);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(column_, 1);
    row->addStretch(0);
    auto* padded = new QVBoxLayout(page);
    padded->setContentsMargins(side, top, side, bottom);
    padded->setSpacing(0);
    padded->addLayout(row);
    padded->addStretch(1);
    setWidget(page);
}

} // namespace mulvo::window
