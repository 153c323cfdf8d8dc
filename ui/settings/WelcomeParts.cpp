/*
 * Paints the onboarding's building blocks by hand, reading theme colours at paint time. StepRow
 * draws a disc and a title, cross-fading from the old look to the new with a tween. StepTitle and
 * Point stack kit labels. Ticked and KeyBox take their size hints from text measurement. The
 * file-local Bounded caps a label's wrapping width, and SymbolDisc paints a symbol on a soft
 * accent circle.
 */
#include "ui/settings/WelcomeParts.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/Easing.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Tween.h"

namespace mulvo::settings {
namespace {

QFont tickedFont() { return kit::Font::ui(14, QFont::DemiBold); }
QFont keyFont() { return kit::Font::mono(13); }
constexpr qreal keyAcross = 12, keyDown = 8;
// Spring for the row's cross-fade; rowChange.ms() also gives the tween its duration.
constexpr kit::Easing::Spring rowChange{0.35, 0.8};

// Only the current step's title is bold.
QFont rowTitleFont(StepRow::State state) {
    return kit::Font::ui(14, state == StepRow::State::now ? QFont::DemiBold : QFont::Normal);
}

// Asks for its height at the narrower width its maximum leaves it, not at the
// width a layout offers.
class Bounded final : public kit::InkLabel {
public:
    Bounded(const QString& text, const QFont& font, Ink ink, int maximum) : InkLabel(text, font, ink) {
        setMaximumWidth(maximum);
    }
    // A layout may ask with a width wider than the label can take. Measuring at the cap gives the
    // height of the lines as actually wrapped: offered 800, StepTitle's text is measured at 520.
    int heightForWidth(int width) const override { return InkLabel::heightForWidth(std::min(width, maximumWidth())); }
};

// A symbol centred on a disc of the soft accent.
class SymbolDisc final : public QWidget {
public:
    // Fixed at Point::disc (34) on both sides, so the ellipse drawn over rect() is a circle.
    explicit SymbolDisc(std::string symbol) : symbol_(std::move(symbol)) { setFixedSize(Point::disc, Point::disc); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme t = kit::theme(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.accentSoft());
        painter.drawEllipse(QRectF(rect()));
        kit::Symbols::paint(painter, QRectF(rect()), symbol_, 15, QFont::DemiBold, t.accentText());
    }

private:
    std::string symbol_;
};

} // namespace

StepRow::StepRow(int index, const QString& title, QWidget* parent)
    : QWidget(parent),
      index_(index),
      title_(title),
      change_(new kit::Tween(*this, "stepRowChange", rowChange.ms(), kit::Easing::spring<rowChange>(), 1)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void StepRow::setState(State state, bool animate) {
    if (state == state_) return;
    // True only when crossing into or out of done. later to now jumps at once; now to done
    // springs.
    const bool doneChanged = (state == State::done) != (state_ == State::done);
    // The previous state is kept so that paintEvent can fade it out underneath.
    before_ = state_;
    state_ = state;
    if (animate && doneChanged) {
        // Jumping to 0 first restarts the fade from the old look, even when an earlier change is
        // still in flight.
        change_->jumpTo(0);
        change_->moveTo(1);
    } else {
        change_->jumpTo(1);
    }
    update();
}

QSize StepRow::sizeHint() const {
    const QSizeF text = kit::TextLine::size(rowTitleFont(State::now), title_);
    // Measured in the bold font of the now state, so the hint fits every state and the row never
    // reflows when its state changes. The height is at least the 26 px disc, and the +1 absorbs
    // rounding.
    return {disc + gap + int(std::ceil(text.width())) + 1, std::max(disc, int(std::ceil(text.height())))};
}

void StepRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A spring can run past its ends. Clamping keeps both opacities, progress and 1 − progress,
    // within 0..1.
    const qreal progress = std::clamp(change_->value(), 0.0, 1.0);
    // Once the tween rests at 1, only the current look is painted.
    if (progress < 1) paintLook(painter, before_, 1 - progress);
    paintLook(painter, state_, progress);
}

void StepRow::paintLook(QPainter& painter, State state, qreal opacity) {
    const Theme t = kit::theme(this);
    painter.setOpacity(opacity);
    // The disc sits at the left edge, centred vertically in whatever height the row is given.
    const QRectF circle(0, (height() - disc) / 2.0, disc, disc);
    // index_ counts from zero, so row 0 shows "1".
    const QString number = QString::number(index_ + 1);
    switch (state) {
    case State::done:
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.ink());
        painter.drawEllipse(circle);
        kit::Symbols::paint(painter, circle, "checkmark", 11, QFont::Bold, t.bg());
        break;
    case State::now:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::inkViolet());
        painter.drawEllipse(circle);
        kit::TextLine::paint(painter, circle, kit::Font::ui(12, QFont::DemiBold), number, Theme::onViolet());
        break;
    case State::later:
        painter.setPen(QPen(t.line2(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen width, so the stroke stays inside the 26 px disc.
        painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        kit::TextLine::paint(painter, circle, kit::Font::ui(12), number, t.ink3());
        break;
    }
    const qreal left = disc + gap;
    kit::TextLine::draw(painter, QRectF(left, 0, width() - left, height()), title_, rowTitleFont(state),
                        state == State::later ? t.ink3() : t.ink());
    // Leaves the painter at full opacity for whatever paints after this look.
    painter.setOpacity(1);
}

StepTitle::StepTitle(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent),
      title_(new kit::InkLabel(title, kit::Font::serif(38), &Theme::ink)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(title_);
    // Bounded keeps the body text within textWidth (520) whatever width the layout offers.
    column->addWidget(new Bounded(text, kit::Font::ui(15), &Theme::ink2, textWidth));
}

QString StepTitle::title() const { return title_->text(); }

void StepTitle::setTitle(const QString& title) { title_->setText(title); }

Point::Point(std::string symbol, const QString& title, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new SymbolDisc(std::move(symbol)), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(3);
    words->addWidget(new kit::InkLabel(title, kit::Font::ui(14.5, QFont::DemiBold), &Theme::ink));
    words->addWidget(new kit::InkLabel(text, kit::Font::ui(13.5), &Theme::ink2));
    row->addLayout(words, 1);
}

Ticked::Ticked(const QString& text, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Going through setText makes construction and later changes share the geometry and
    // accessibility updates.
    setText(text);
}

void Ticked::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    // Under a Fixed policy the size hint is the only size the layout gives, so a new text needs
    // updateGeometry, or it would be drawn in the old width.
    updateGeometry();
    update();
}

QSize Ticked::sizeHint() const {
    const QSizeF line = kit::TextLine::size(tickedFont(), text_);
    const qreal symbol = kit::Symbols::side(14);
    // The width is ceil(symbol side + 6 + text width) + 1. The height is the taller of the symbol
    // and the text line.
    return {int(std::ceil(symbol + gap + line.width())) + 1, int(std::ceil(std::max(symbol, line.height())))};
}

void Ticked::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor good = kit::theme(this).good();
    const qreal symbol = kit::Symbols::side(14);
    kit::Symbols::paint(painter, QRectF(0, 0, symbol, height()), "checkmark", 14, QFont::DemiBold, good);
    kit::TextLine::draw(painter, QRectF(symbol + gap, 0, width() - symbol - gap, height()), text_, tickedFont(), good);
}

KeyBox::KeyBox(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize KeyBox::sizeHint() const { return kit::TextLine::padded(keyFont(), text_, keyAcross, keyDown); }

void KeyBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = kit::theme(this);
    // Inset half a pixel so the 1 px dashed stroke lies on pixel centres; the radius of 7.5
    // matches the fill's 8 less that inset.
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(kit::Shapes::rounded(QRectF(rect()), 8), t.card());
    QPen dashed(t.line2(), 1, Qt::CustomDashLine, Qt::FlatCap);
    // 4 units of dash and 3 of gap. With a pen 1 px wide, these are pixels.
    dashed.setDashPattern({4, 3});
    painter.strokePath(kit::Shapes::rounded(edge, 7.5), dashed);
    kit::TextLine::paint(painter, QRectF(rect()), keyFont(), text_, t.mono());
}

} // namespace mulvo::settings
