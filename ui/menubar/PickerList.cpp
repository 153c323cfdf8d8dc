/*
 * Paints the model's listed results as compact rows in a scroll area, and places one real OpenRow
 * widget, held in openBox_, over the selected result. All geometry is computed from the compact
 * row height, spacing and padding. Rows after the selection are pushed down by the opened row's
 * shown height, which grow_ tweens from compact to full. Model signals drive the list:
 * listedChanged rebuilds the opened row, selectedChanged also grows it and scrolls it into view
 * through scroll_, and openedChanged returns to the top. place keeps the scroll range and the
 * opened row's box in step after every resize, scroll or reshape. A left press selects a row and a
 * double click emits chosen.
 */
#include "ui/menubar/PickerList.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/Clock.h"
#include "ui/kit/Easing.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Tween.h"
#include "ui/menubar/OpenRow.h"
#include "ui/menubar/PickerModel.h"
#include "ui/menubar/PickerRow.h"

namespace mulvo {

PickerList::PickerList(ClipParts parts, PickerModel& model, Paster& paster, kit::Thumbnails& thumbnails,
                       QWidget* parent)
    : QAbstractScrollArea(parent),
      parts_(parts),
      model_(model),
      paster_(paster),
      thumbnails_(thumbnails),
      openBox_(new QWidget(viewport())),
      grow_(new kit::Tween(*this, "open", openMs, kit::Easing::easeOut(), 1)),
      scroll_(new kit::Tween(*this, "scroll", scrollMs, kit::Easing::easeOut())) {
    setFrameShape(QFrame::NoFrame);
    // The field keeps the keys and Up and Down move through the list: Tab
    // goes from the field to the opened row's buttons, not to a list that
    // shows no focus.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    openBox_->hide();
    // Each step of the grow tween moves the rows below the selection, so the open box and the
    // scroll range are redone on every value.
    connect(grow_, &QVariantAnimation::valueChanged, this, &PickerList::place);
    // Setting the scroll bar value makes the scroll area call scrollContentsBy, which runs place,
    // so the tween needs no repaint of its own.
    connect(scroll_, &QVariantAnimation::valueChanged, this,
            [this] { verticalScrollBar()->setValue(static_cast<int>(std::lround(scroll_->value()))); });
    connect(&model_, &PickerModel::listedChanged, this, &PickerList::refresh);
    connect(&model_, &PickerModel::selectedChanged, this, &PickerList::selectionMoved);
    // Each opening stops any running scroll and starts at the top, so the first result is in view.
    connect(&model_, &PickerModel::openedChanged, this, [this] {
        scroll_->stop();
        verticalScrollBar()->setValue(0);
    });
    // While the list is hidden this does nothing; showEvent runs it again once the list is shown.
    refresh();
}

// Empty while there are results; otherwise one message for an empty query and another that quotes
// the query.
QString PickerList::emptyText() {
    if (!model_.listed().empty()) return {};
    if (model_.query().empty()) return QStringLiteral("What you copy lands here.");
    return QStringLiteral("No copy matches “") + QString::fromStdString(model_.query()) + QStringLiteral("”.");
}

OpenRow* PickerList::openRow() const { return open_; }

int PickerList::openHeight() const {
    // The opened row's height at the viewport width less the side padding; without an opened row
    // it falls back to the compact height.
    return open_ ? open_->heightForWidth(viewport()->width() - 2 * padding) : PickerRow::height();
}

int PickerList::shownOpenHeight() const {
    const int compact = PickerRow::height();
    // Interpolates between compact and full by the grow tween's value: with a compact height of 40
    // and an opened height of 120, a value of 0.5 gives 40 + 40 = 80.
    return compact + static_cast<int>(std::lround((openHeight() - compact) * grow_->value()));
}

// Every row is spaced as if compact, and rows after the selection are pushed down by the extra
// height the opened row shows now. With padding 10, a step of 44 and row 1 showing 80 instead of
// 40, row 3 starts at 10 + 132 + 40 = 182.
int PickerList::rowTop(std::size_t index) {
    const int step = PickerRow::height() + spacing;
    int top = padding + static_cast<int>(index) * step;
    const std::optional<std::size_t> selected = model_.selectedIndex();
    if (selected && index > *selected) top += shownOpenHeight() - PickerRow::height();
    return top;
}

QRect PickerList::rowRect(std::size_t index) {
    const std::optional<std::size_t> selected = model_.selectedIndex();
    // Only the selected row takes the shown opened height, so during the tween its rect grows with
    // the animation.
    const int height = selected == index ? shownOpenHeight() : PickerRow::height();
    return {padding, rowTop(index) - verticalScrollBar()->value(), viewport()->width() - 2 * padding, height};
}

std::optional<std::size_t> PickerList::rowAt(QPoint point) {
    const std::size_t count = model_.listed().size();
    const int y = point.y() + verticalScrollBar()->value();
    const int step = PickerRow::height() + spacing;
    // A first guess that assumes every row is compact; a point above the top padding counts as row
    // 0.
    std::size_t index = static_cast<std::size_t>(std::max(0, (y - padding) / step));
    const std::optional<std::size_t> selected = model_.selectedIndex();
    // Past the selection the guess is off by the opened row's extra height: the point is either
    // still inside the opened row or is counted again in compact steps from the row after it.
    if (selected && index > *selected) {
        if (y < rowTop(*selected) + shownOpenHeight())
            index = *selected;
        else
            index = *selected + 1 + static_cast<std::size_t>(std::max(0, (y - rowTop(*selected + 1)) / step));
    }
    // A point in the spacing between rows, or beyond the last row, belongs to no row.
    if (index >= count || !rowRect(index).contains(point)) return std::nullopt;
    return index;
}

int PickerList::contentHeight() {
    const std::size_t count = model_.listed().size();
    if (count == 0) return 0;
    // The last row's top plus its drawn height, which may be the opened row's shown height, plus
    // padding below; zero with no results.
    return rowTop(count - 1) + rowRect(count - 1).height() + padding;
}

void PickerList::refresh() {
    if (!isVisible()) return;
    // An OpenRow is rebuilt when the selected clip compares unequal to the one it shows, including
    // the same clip changed; an equal clip keeps the existing widget.
    const Clip* selected = model_.selectedClip();
    if (!selected) {
        openBox_->hide();
        if (open_) open_->deleteLater();
        open_ = nullptr;
    } else if (!open_ || !(open_->clip() == *selected)) {
        // The same copy remade (pinned, say) keeps the keyboard where it was.
        const std::optional<int> focus = open_ && open_->clip().id == selected->id ? open_->keyFocus() : std::nullopt;
        // The old row may be the sender of what led here: it goes once its
        // handler is done.
        if (open_) open_->deleteLater();
        // Parented to openBox_, which place sizes to the shown height, so the box clips the row
        // while it grows.
        open_ = new OpenRow(parts_, paster_, thumbnails_, *selected, openBox_);
        connect(open_, &OpenRow::chosen, this, &PickerList::chosen);
        connect(open_, &OpenRow::chosenClean, this, &PickerList::chosenClean);
        connect(open_, &OpenRow::reshaped, this, &PickerList::place);
        open_->show();
        openBox_->show();
        if (focus) open_->setKeyFocus(*focus);
    }
    // Runs in every case so the scroll range follows a changed listing even when the opened row is
    // kept.
    place();
}

void PickerList::selectionMoved() {
    if (!isVisible()) return;
    refresh();
    // Only a click animates the exchange of the compact and the opened row.
    if (clicked_) {
        grow_->jumpTo(0);
        grow_->moveTo(1);
    } else {
        grow_->jumpTo(1);
    }
    // After refresh and the grow reset, so the heights it scrolls by belong to the new selection.
    keepInView();
}

void PickerList::place() {
    const int pageHeight = viewport()->height();
    verticalScrollBar()->setPageStep(pageHeight);
    verticalScrollBar()->setSingleStep(PickerRow::height() + spacing);
    // The range is the content height less one page, never below zero; a short listing cannot
    // scroll.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - pageHeight));
    if (const std::optional<std::size_t> selected = model_.selectedIndex(); selected && open_) {
        const QRect box = rowRect(*selected);
        // The box takes the row's shown height while the row inside keeps its full height, so the
        // rest of the row is clipped until the tween ends.
        openBox_->setGeometry(box);
        open_->setGeometry(0, 0, box.width(), openHeight());
    }
    viewport()->update();
}

void PickerList::keepInView() {
    const std::optional<std::size_t> selected = model_.selectedIndex();
    if (!selected) return;
    const int top = rowTop(*selected) - padding;
    // Uses the full opened height rather than the shown one, so the scroll aims at where the row
    // will end once grown.
    const int bottom = rowTop(*selected) + openHeight() + padding;
    const int now = verticalScrollBar()->value();
    int target = now;
    if (top < now)
        target = top;
    else if (bottom > now + viewport()->height())
        target = std::min(top, bottom - viewport()->height());
    target = std::clamp(target, 0, verticalScrollBar()->maximum());
    if (target == now) return;
    // The tween starts from the current value, so a scroll already under way continues from where
    // it stands.
    scroll_->jumpTo(now);
    scroll_->moveTo(target);
}

void PickerList::paintEvent(QPaintEvent*) {
    const Theme t = kit::theme(this);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<const Clip*>& clips = model_.listed();
    if (clips.empty()) {
        const int inset = padding + emptyPadding;
        painter.setFont(kit::Font::serif(15));
        painter.setPen(t.ink3());
        painter.drawText(viewport()->rect().adjusted(inset, inset, -inset, -inset),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, emptyText());
        return;
    }
    // The clock is read once per paint, so every row's age is measured from the same moment.
    const Date now = std::chrono::time_point_cast<Date::duration>(parts_.clock.now());
    const std::optional<std::size_t> selected = model_.selectedIndex();
    // The probe sits at the left padding so it falls inside a row's rect horizontally.
    std::optional<std::size_t> first = rowAt(QPoint(padding, 0));
    std::size_t index = first.value_or(0);
    if (!first) {
        // The top of the view falls in a gap or the padding: start a row early.
        const std::optional<std::size_t> below = rowAt(QPoint(padding, spacing));
        index = below ? *below : 0;
        if (index > 0) --index;
    }
    for (; index < clips.size(); ++index) {
        const QRect rect = rowRect(index);
        // Painting stops at the first row whose top is below the viewport, so only the rows in
        // view are drawn.
        if (rect.top() > viewport()->height()) break;
        // The selected row is skipped because the OpenRow widget draws it.
        if (index != selected) PickerRow::paint(painter, rect, *clips[index], t, now);
    }
}

void PickerList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    place();
}

void PickerList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    refresh();
}

// Rows are painted from the scroll bar's value, so scrolling only needs the open box moved and a
// repaint.
void PickerList::scrollContentsBy(int, int) { place(); }

void PickerList::mousePressEvent(QMouseEvent* event) {
    const std::optional<std::size_t> index = rowAt(event->position().toPoint());
    // Presses outside any row, and presses with other buttons, go to the base class.
    if (!index || event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const Uuid id = model_.listed()[*index]->id;
    // The opened row takes no click of its own: a double click on it chooses
    // nothing.
    pressed_ = model_.selected() == id ? std::nullopt : std::optional(id);
    if (!pressed_) return;
    clicked_ = true;
    model_.select(id);
    clicked_ = false;
}

void PickerList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click may have opened its row and moved the rows under the
    // pointer: the double click chooses the copy it was made on.
    if (event->button() != Qt::LeftButton || !pressed_) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    for (const Clip* clip : model_.listed())
        if (clip->id == *pressed_) {
            // Copied before emitting, so receivers get a value that does not point into the
            // model's listing.
            const Clip chosenClip = *clip;
            Q_EMIT chosen(chosenClip);
            return;
        }
}

} // namespace mulvo
