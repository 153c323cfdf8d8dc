/*
 * Draws a button as an outlined capsule whose fill and ring blend between the style's resting and
 * hover looks by the value of a hover tween. The tween heads to 1 while the pointer is over the
 * pill or the pill has the focus, and back to 0 otherwise. A PillEffect is switched on only while
 * the pill is down or disabled. It then draws the whole widget, any label child included, as one
 * pixmap that is shrunk or faded. A label widget sits in a horizontal layout whose margins are the
 * style's paddings, and dressLabel gives it its font and colour again on a style or palette
 * change.
 */
#include "ui/kit/PillButton.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>

#include "ui/kit/Easing.h"
#include "ui/kit/Foreground.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/OutlinedCapsule.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Tween.h"

namespace mulvo::kit {
namespace {

// At 0.97 a pill 100 wide draws 97 wide, 1.5 in from each side.
constexpr qreal pressedScale = 0.97, disabledOpacity = 0.45;
constexpr int hoverMs = 120;

// Shrinks a pressed pill and fades a disabled one as a whole, its label
// widget included, as one layer. Switched off otherwise, so that a pill at
// rest paints straight to its window.
class PillEffect final : public QGraphicsEffect {
public:
    // Calling follow here makes the effect's state match a pill that starts out disabled, since
    // isEnabled also reflects a disabled parent.
    explicit PillEffect(PillButton& pill) : QGraphicsEffect(&pill), pill_(pill) { follow(); }

    // While switched off, the effect's draw is skipped and the widget paints as usual, so a pill
    // at rest costs no offscreen pixmap.
    void follow() { setEnabled(pill_.isDown() || !pill_.isEnabled()); }

protected:
    void draw(QPainter* painter) override {
        const bool pressed = pill_.isDown(), enabled = pill_.isEnabled();
        QPoint offset;
        // With NoPad the pixmap covers only the widget's own bounds, and offset receives where it
        // belongs in logical coordinates.
        const QPixmap layer = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(enabled ? 1 : disabledOpacity);
        // The scale is taken about the pixmap's centre. For 100 × 30 at offset (0, 0), the centre
        // is (50, 15) and the corner (0, 0) lands at (1.5, 0.45).
        if (pressed) {
            const QPointF centre = QRectF(offset, layer.deviceIndependentSize()).center();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->translate(centre);
            painter->scale(pressedScale, pressedScale);
            painter->translate(-centre);
        }
        painter->drawPixmap(offset, layer);
        // Restoring keeps the opacity and transform from leaking into later painting on the same
        // painter.
        painter->restore();
    }

private:
    PillButton& pill_;
};

} // namespace

// Shared by both public constructors. It creates the hover tween and the effect, and wires the
// press signals before any text or label is set.
PillButton::PillButton(PillButtonStyle style, QWidget* parent)
    : QAbstractButton(parent),
      style_(style),
      hover_(new Tween(*this, "hover", hoverMs, Easing::easeOut())) {
    // The pill is always exactly its size hint and never stretches in a layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With Tab focus only, a click does not give the pill focus, so the hover fill that focus
    // drives does not stay after a mouse click.
    setFocusPolicy(Qt::TabFocus);
    auto* effect = new PillEffect(*this);
    setGraphicsEffect(effect);
    // Pressing and releasing change isDown, so the effect is told to switch itself on or off at
    // each.
    connect(this, &QAbstractButton::pressed, effect, &PillEffect::follow);
    connect(this, &QAbstractButton::released, effect, &PillEffect::follow);
}

// The pill is also sized here for when it is not placed in a layout.
PillButton::PillButton(const QString& text, PillButtonStyle style, QWidget* parent) : PillButton(style, parent) {
    setText(text);
    resize(sizeHint());
}

PillButton::PillButton(QWidget* label, PillButtonStyle style, QWidget* parent) : PillButton(style, parent) {
    label_ = label;
    // The label ignores the mouse, so presses fall through to the pill and reach hitButton.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label_, 0, Qt::AlignCenter);
    // This has to run after the layout is created, because dressLabel sets that layout's margins.
    dressLabel();
    resize(sizeHint());
}

void PillButton::setPillStyle(PillButtonStyle style) {
    // An equal style returns early, so no geometry update or repaint is triggered.
    if (style == style_) return;
    style_ = style;
    dressLabel();
    // The font and paddings feed the size hint, so the enclosing layout is told to ask again.
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const {
    // With a label widget, the hint comes from the base class, which follows the layout: the
    // label's hint plus the padding margins.
    if (label_) return QAbstractButton::sizeHint();
    return TextLine::padded(style_.font(), text(), style_.horizontalPadding(), style_.verticalPadding());
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Theme t = theme(this);
    // Both looks are taken from the same theme, then mixed by the tween value. At 0.5 the fill and
    // ring are halfway between away and over.
    const PillButtonStyle::Look away = style_.look(t, false), over = style_.look(t, true);
    const qreal amount = hover_->value();
    paintOutlinedCapsule(painter, rect(), mix(away.fill, over.fill, amount), mix(away.ring, over.ring, amount),
                         PillButtonStyle::ringWidth);
    // The text uses the resting label colour at every hover amount. With a label widget, the
    // pill's text is not drawn at all.
    if (!label_) TextLine::paint(painter, rect(), style_.font(), text(), away.label);
}

// Clicks in the rectangle's corners outside the rounded ends do not count as hits.
bool PillButton::hitButton(const QPoint& pos) const { return Shapes::capsule(rect()).contains(pos); }

// The pointer flag is kept here because showHover combines it with focus. The focus handlers below
// re-run the same choice.
void PillButton::enterEvent(QEnterEvent* event) {
    pointerOver_ = true;
    showHover();
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent* event) {
    pointerOver_ = false;
    showHover();
    QAbstractButton::leaveEvent(event);
}

void PillButton::focusInEvent(QFocusEvent* event) {
    showHover();
    QAbstractButton::focusInEvent(event);
}

void PillButton::focusOutEvent(QFocusEvent* event) {
    showHover();
    QAbstractButton::focusOutEvent(event);
}

void PillButton::changeEvent(QEvent* event) {
    // A palette change may change the theme, so the label's colour is set again.
    if (event->type() == QEvent::PaletteChange) dressLabel();
    // Enabling or disabling switches the fade on or off; the press signals do not cover this case.
    if (event->type() == QEvent::EnabledChange) static_cast<PillEffect*>(graphicsEffect())->follow();
    QAbstractButton::changeEvent(event);
}

// The target is 1 when the pointer is over the pill or it has the focus, else 0.
void PillButton::showHover() { hover_->moveTo(pointerOver_ || hasFocus() ? 1 : 0); }

void PillButton::dressLabel() {
    // A text-only pill has nothing to dress.
    if (!label_) return;
    if (auto* layout = this->layout())
        layout->setContentsMargins(QMarginsF(style_.horizontalPadding(), style_.verticalPadding(),
                                             style_.horizontalPadding(), style_.verticalPadding())
                                       .toMargins());
    label_->setFont(style_.font());
    // The label widget gets only the resting label colour; it is not blended on hover.
    setForeground(*label_, style_.look(theme(this), false).label);
}

} // namespace mulvo::kit
