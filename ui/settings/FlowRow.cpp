/*
 * Implements the wrapping layout. Items stay in insertion order in items_, and one routine, flow,
 * both measures and places them, so heightForWidth, sizeHint and setGeometry always agree on where
 * rows break. Measuring calls pass a zero-height rectangle with place false; setGeometry passes
 * its rectangle less the margins with place true.
 */
#include "ui/settings/FlowRow.h"

#include <algorithm>

#include <QWidget>

namespace mulvo::settings {

FlowRow::FlowRow(QWidget* parent, int spacing) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

// Takes items from the front until takeAt returns null, deleting each item the layout holds.
FlowRow::~FlowRow() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowRow::addItem(QLayoutItem* item) { items_.append(item); }

// QList::value gives null for an index out of range, which ends Qt's walk over the items.
QLayoutItem* FlowRow::itemAt(int index) const { return items_.value(index); }

QLayoutItem* FlowRow::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

// Example: width 300, no margins, spacing 8, three items 120 wide: the third would start at x 256
// and end at 376, past 300, so it wraps to a second row.
int FlowRow::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    return flow(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

QSize FlowRow::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {unspecifiedWidth + margins.left() + margins.right(),
            flow(QRect(0, 0, unspecifiedWidth, 0), false) + margins.top() + margins.bottom()};
}

QSize FlowRow::minimumSize() const {
    QSize least;
    for (const QLayoutItem* item : items_) least = least.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return least + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    flow(rect.marginsRemoved(contentsMargins()), true);
}

int FlowRow::flow(const QRect& bounds, bool place) const {
    const int gap = spacing();
    // Where the next item goes; the right edge is bounds.left() + width, as
    // QRect::right() stops a pixel short of it.
    const int left = bounds.left(), limit = bounds.left() + bounds.width();
    int x = left, y = bounds.top(), rowHeight = 0;
    for (QLayoutItem* item : items_) {
        // A hidden widget takes no place; a spacer, always empty to Qt, does.
        if (item->widget() && item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        // The x > left test keeps a row's first item in place even when it alone is wider than the
        // row.
        if (x > left && x + size.width() > limit) {
            x = left;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // With no items, or only hidden widgets, y and rowHeight stay at the top and the height is 0.
    return y + rowHeight - bounds.top();
}

} // namespace mulvo::settings
