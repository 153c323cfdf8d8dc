/*
 * Works out a chip's colours, font and capsule size, and paints it. The static functions let a
 * list paint a chip without owning a widget. The Chip widget calls the same size and paint from
 * sizeHint and paintEvent, so a painted chip and a chip widget measure the same. set relayouts and
 * repaints only when the text or the tone really changed.
 */
#include "ui/kit/Chip.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextLine.h"

namespace mulvo::kit {
namespace {
// Space inside the capsule on each side: size adds each one twice, and paint insets the text by
// padX.
constexpr qreal padX = 9, padY = 3;
} // namespace

Chip::Colours Chip::colours(Tone tone, Theme theme) {
    switch (tone) {
    case Tone::good: return {theme.good(), theme.goodSoft()};
    case Tone::warn: return {theme.danger(), theme.dangerSoft()};
    case Tone::accent: return {theme.accentText(), theme.accentSoft()};
    case Tone::plain: return {theme.ink2(), theme.well()};
    // Quiet falls through to ink3 with no fill, so paint draws only the text.
    case Tone::quiet: break;
    }
    return {theme.ink3(), std::nullopt};
}

QFont Chip::font() { return Font::ui(11.5, QFont::DemiBold); }

QSizeF Chip::size(const QString& text) {
    const QFontMetricsF metrics(font());
    return {std::ceil(metrics.horizontalAdvance(text)) + 2 * padX, std::ceil(metrics.height()) + 2 * padY};
}

void Chip::paint(QPainter& painter, const QRectF& rect, const QString& text, Tone tone, Theme theme) {
    const QSizeF extent = size(text);
    // The capsule keeps its own width whatever rect's width is; rect only gives the left edge and
    // the vertical centre.
    const QRectF capsule(rect.left(), rect.center().y() - extent.height() / 2, extent.width(), extent.height());
    const Colours colour = colours(tone, theme);
    // save and restore keep the antialiasing hint from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (colour.fill) painter.fillPath(Shapes::capsule(capsule), *colour.fill);
    TextLine::draw(painter, capsule.adjusted(padX, 0, -padX, 0), text, font(), colour.text);
    painter.restore();
}

Chip::Chip(QString text, Tone tone, QWidget* parent) : QWidget(parent), text_(std::move(text)), tone_(tone) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::set(QString text, Tone tone) {
    if (text == text_ && tone == tone_) return;
    text_ = std::move(text);
    tone_ = tone;
    // The size hint follows the text, so the layout must ask again.
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const { return size(text_).toSize(); }

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), text_, tone_, theme(this));
}

} // namespace mulvo::kit
