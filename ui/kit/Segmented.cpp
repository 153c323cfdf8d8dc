/*
 * Builds a segmented control: a capsule track in the well colour holding one Segment button per
 * option, side by side. The selection is a QVariant kept in Segmented. showSelection compares each
 * option with it, sets each segment's checked state and tween, picks one Tab stop, and resizes the
 * control. Segments never toggle themselves: a click and an arrow key both reach choose, which
 * stores the option, animates the change and emits selectionChanged. setSelection from outside
 * shows the change at once and emits nothing.
 */
#include "ui/kit/Segmented.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>

#include "ui/kit/Easing.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Tween.h"

namespace mulvo::kit {

// The track keeps 3 around the segments and 2 between neighbours.
constexpr int trackPadding = 3, segmentSpacing = 2, selectMs = 150;

// One option's button. Its checked state mirrors the selection; a click only
// asks the control to select it, an arrow key to select a neighbour.
class Segment final : public KitButton {
public:
    using Step = std::function<void(int)>;

    // step is bound to this segment's index by the control, so the segment only passes the
    // direction.
    Segment(const QString& text, Step step, QWidget* parent)
        : KitButton(parent),
          step_(std::move(step)),
          selected_(new Tween(*this, "selected", selectMs, Easing::easeOut())) {
        setText(text);
        setCheckable(true);
    }

    // A choice by the user animates; a selection set from outside or at construction jumps.
    void showSelected(bool selected, bool animated) {
        setChecked(selected);
        if (animated)
            selected_->moveTo(selected ? 1 : 0);
        else
            selected_->jumpTo(selected ? 1 : 0);
    }

    // A checked label is set DemiBold instead of Medium, so its width can change with the
    // selection.
    QFont labelFont() const { return Font::ui(12.5, isChecked() ? QFont::DemiBold : QFont::Medium); }
    QSize sizeHint() const override { return TextLine::padded(labelFont(), text(), 12, 6); }

protected:
    // Empty, so a click never toggles the checked state itself; checking happens only through
    // showSelected.
    void nextCheckState() override {}

    // Left and Up ask for the previous option, Right and Down for the next. Other keys, Space
    // included, go to the base button.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: step_(-1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: step_(1); break;
        default: KitButton::keyPressEvent(event);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme t = theme(this);
        const qreal amount = selected_->value();
        // The keyboard focus shows as the hover fill of a pill.
        const QColor rest = showsFocus() ? t.hover() : QColor(Qt::transparent);
        const QColor chosen = showsFocus() ? Theme::inkVioletHover() : Theme::inkViolet();
        // The capsule blends from the resting colour at 0 to violet at 1 as the tween runs.
        painter.fillPath(Shapes::capsule(rect()), mix(rest, chosen, amount));
        TextLine::paint(painter, rect(), labelFont(), text(), mix(t.ink2(), t.onAccent(), amount));
    }

    bool hitButton(const QPoint& pos) const override { return Shapes::capsule(rect()).contains(pos); }
    qreal focusRadius() const override { return height() / 2.0; }

private:
    Step step_;
    Tween* selected_;
};

Segmented::Segmented(QVariantList options, const QVariant& selection, const Label& label, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      selection_(selection) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Segment i stands for option i. Both lambdas capture i by value, so their indices keep
    // matching options_.
    for (std::size_t i = 0; i < static_cast<std::size_t>(options_.size()); ++i) {
        auto* segment = new Segment(
            label(options_[static_cast<qsizetype>(i)]), [this, i](int by) { step(i, by); }, this);
        connect(segment, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        segments_.push_back(segment);
    }
    // The first display does not animate.
    showSelection(false);
}

void Segmented::setSelection(const QVariant& selection) {
    selection_ = selection;
    showSelection(false);
}

// Two segments with hints 50 × 26 and 60 × 26 give 50 + 60 + 2 = 112, plus 3 on each side: 118 ×
// 32.
QSize Segmented::sizeHint() const {
    int width = 0, height = 0;
    for (const Segment* segment : segments_) {
        const QSize hint = segment->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
    }
    // Without options the hint is only the padding, 6 × 6.
    if (!segments_.empty()) width += segmentSpacing * static_cast<int>(segments_.size() - 1);
    return {width + 2 * trackPadding, height + 2 * trackPadding};
}

void Segmented::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the track is painted here; each segment paints itself on top.
    painter.fillPath(Shapes::capsule(rect()), theme(this).well());
}

// Segments are laid out again whenever the control's size changes.
void Segmented::resizeEvent(QResizeEvent*) { place(); }

void Segmented::choose(std::size_t index) {
    // This emits even when the chosen option was already selected.
    selection_ = options_[static_cast<qsizetype>(index)];
    showSelection(true);
    Q_EMIT selectionChanged(selection_);
}

void Segmented::step(std::size_t from, int by) {
    const auto to = static_cast<std::ptrdiff_t>(from) + by;
    // Steps do not wrap: going from 0 by -1 gives -1 and is ignored.
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(segments_.size())) return;
    choose(static_cast<std::size_t>(to));
    // A move by the keyboard, shown as a Tab shows it.
    segments_[static_cast<std::size_t>(to)]->setFocus(Qt::TabFocusReason);
}

void Segmented::showSelection(bool animated) {
    Segment* stop = nullptr;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        // Options are compared by QVariant equality. If several match, all show selected, but only
        // the first becomes the Tab stop.
        const bool selected = options_[static_cast<qsizetype>(i)] == selection_;
        segments_[i]->showSelected(selected, animated);
        if (selected && !stop) stop = segments_[i];
    }
    // One Tab stop for the control, as a group of radio buttons has: the
    // selected segment, or the first when none is.
    if (!stop && !segments_.empty()) stop = segments_.front();
    // Every other segment takes no focus, so Tab enters and leaves the control in one step.
    for (Segment* segment : segments_) segment->setFocusPolicy(segment == stop ? Qt::TabFocus : Qt::NoFocus);
    // A selected label is set heavier, so the segments may change width.
    updateGeometry();
    // The control's size policy is fixed, so it resizes itself to its new hint.
    resize(sizeHint());
    place();
}

void Segmented::place() {
    int x = trackPadding;
    for (Segment* segment : segments_) {
        const int width = segment->sizeHint().width();
        // Each segment gets its own hint width and the full height less the padding. A first
        // segment 50 wide sits at x = 3, so the next starts at 55.
        segment->setGeometry(x, trackPadding, width, height() - 2 * trackPadding);
        x += width + segmentSpacing;
    }
}

} // namespace mulvo::kit
