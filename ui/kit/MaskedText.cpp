#include "ui/kit/MaskedText.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextLine.h"

namespace mulvo::kit {
namespace {
constexpr qreal maskPadX = 7, maskPadY = 2, radius = 6;

// The first and the last character (grapheme cluster) of a text.
QString ends(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype first = graphemes.toNextBoundary();
    graphemes.toEnd();
    const qsizetype last = graphemes.toPreviousBoundary();
    if (first < 0 || last < first) return text;
    return text.left(first) + QChar(0x2026) + text.mid(last);
}
} // namespace

QFont MaskedText::font() { return Font::mono(12); }

QSizeF MaskedText::size(const QString& text) {
    const QFontMetricsF metrics(font());
    return {std::ceil(metrics.horizontalAdvance(text)) + 2 * maskPadX, std::ceil(metrics.height()) + 2 * maskPadY};
}

QString MaskedText::elided(const QString& text, qreal width) { return elided(text, width, font()); }

QString MaskedText::elided(const QString& text, qreal width, const QFont& face) {
    const QFontMetricsF metrics(face);
    // Qt lays out the whole text to elide it. No character is narrower than a
    // quarter of the line, so more than that many at either end can never
    // show: a long key is cut to its ends first.
    const qsizetype room = static_cast<qsizetype>(std::ceil(std::max(width, 0.0) / (metrics.height() / 4))) + 2;
    const QString cut = text.size() > 2 * room ? text.left(room) + QChar(0x2026) + text.right(room) : text;
    QString shown = metrics.elidedText(cut, Qt::ElideMiddle, width);
    if (shown == text) return shown;
    QString least = ends(text);
    // Too narrow for Qt to keep both ends: keep them anyway, and let them
    // overflow rather than lose what identifies the key.
    return shown.size() >= least.size() && shown.front() == text.front() && shown.back() == text.back() ? shown : least;
}

void MaskedText::paint(QPainter& painter, const QRectF& rect, const QString& text, Theme theme) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel border inside the edge as the outer shape showing around the
    // inner one: two fills cost less than a stroke.
    painter.fillPath(Shapes::rounded(rect, radius), theme.line());
    painter.fillPath(Shapes::rounded(rect.adjusted(1, 1, -1, -1), radius - 1), theme.card());
    const QRectF inner = rect.adjusted(maskPadX, 0, -maskPadX, 0);
    painter.setClipRect(rect);
    TextLine::draw(painter, inner, elided(text, inner.width()), font(), theme.mono());
    painter.restore();
}

MaskedText::MaskedText(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MaskedText::setText(QString text) {
    if (text == text_) return;
    text_ = std::move(text);
    updateGeometry();
    update();
}

QSize MaskedText::sizeHint() const { return size(text_).toSize(); }

QSize MaskedText::minimumSizeHint() const { return size(ends(text_)).toSize().boundedTo(sizeHint()); }

void MaskedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), text_, theme(this));
}

} // namespace mulvo::kit
