#include "ui/window/FindingRow.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTextLayout>

#include "ui/kit/Card.h"
#include "ui/kit/Easing.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Tween.h"
#include "ui/kit/Words.h"
#include "ui/window/CheckBox.h"
#include "ui/kit/Utf8.h"

namespace mulvo::window {
namespace {

// The row's faces and the heights of its lines, the same for every row.
struct Faces {
    QFont kind = kit::Font::ui(13.5, QFont::DemiBold);
    QFont when = kit::Font::ui(12);
    QFont preview = kit::Font::mono(12);
    // The kind's line: as tall as the taller of its two faces.
    int head = std::max(ceiled(QFontMetricsF(kind).height()), ceiled(QFontMetricsF(when).height()));
    int previewLine = ceiled(QFontMetricsF(preview).lineSpacing());

    static int ceiled(qreal value) { return static_cast<int>(std::ceil(value)); }
};

const Faces& faces() {
    static const Faces made;
    return made;
}

} // namespace

FindingRow::FindingRow(const HistoryFinding& finding, bool on, Date now, std::function<void()> toggle, QWidget* parent)
    : KitButton(parent),
      id_(finding.id()),
      kind_(qs(finding.kind)),
      preview_(qs(finding.preview)) {
    if (finding.date)
        when_ = qs(kit::Words::day(*finding.date, now)) + QStringLiteral(", ") + qs(kit::Words::time(*finding.date));
    setCheckable(true);
    setChecked(on);
    setText(kind_);
    setAccessibleDescription(preview_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [toggle = std::move(toggle)] { toggle(); });
}

int FindingRow::textLeft() const { return paddingX + static_cast<int>(CheckBox::side) + gap; }

QStringList FindingRow::previewLines(int width) const {
    if (width == linesWidth_) return lines_;
    linesWidth_ = width;
    lines_.clear();
    const qreal room = std::max(1, width - textLeft() - paddingX);
    // What fits on one line stays whole, as heightForWidth counted it.
    if (advance() <= room) {
        lines_ << preview_;
        return lines_;
    }
    QTextLayout layout(preview_, faces().preview);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // The first line as it wraps; the rest on the second, cut in the middle
    // when it does not fit.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        if (lines_.size() + 1 == maxPreviewLines) {
            const QString rest = preview_.mid(line.textStart());
            lines_ << QFontMetricsF(faces().preview).elidedText(rest, Qt::ElideMiddle, room);
            break;
        }
        lines_ << preview_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines_;
}

int FindingRow::heightForWidth(int width) const {
    // Layouts ask at many widths: the lines are counted from the preview's
    // advance, which is measured once, and laid out only to be painted.
    const qreal room = std::max(1, width - textLeft() - paddingX);
    return heightFor(advance() <= room ? 1 : maxPreviewLines);
}

qreal FindingRow::advance() const {
    if (previewAdvance_ < 0) previewAdvance_ = QFontMetricsF(faces().preview).horizontalAdvance(preview_);
    return previewAdvance_;
}

int FindingRow::heightFor(int previewLines) const {
    const int text = faces().head + lineGap + previewLines * faces().previewLine;
    return 2 * paddingY + std::max(boxDrop + static_cast<int>(CheckBox::side), text);
}

// Its width comes from the card and its height from heightForWidth: the hint
// lays out no text, so that asking for it keeps the lines cached at the
// row's width.
QSize FindingRow::sizeHint() const { return {textLeft() + paddingX, heightFor(1)}; }

qreal FindingRow::checkAmount() const { return check_ ? check_->value() : (isChecked() ? 1 : 0); }

void FindingRow::nextCheckState() {
    KitButton::nextCheckState();
    if (!check_) {
        check_ = new kit::Tween(*this, "check", CheckBox::ms, kit::Easing::easeOut(), isChecked() ? 0 : 1);
    }
    check_->moveTo(isChecked() ? 1 : 0);
}

void FindingRow::checkStateSet() {
    if (check_) check_->jumpTo(isChecked() ? 1 : 0);
    update();
}

void FindingRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Theme t = kit::theme(this);
    if (isLit()) {
        // In a card the hover keeps to its rounded corners.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (auto* card = dynamic_cast<const kit::Card*>(parentWidget()))
            painter.setClipPath(kit::Shapes::rounded(QRectF(card->rect()).translated(-pos()), card->cornerRadius()));
        painter.fillRect(rect(), t.hover());
        painter.restore();
    }
    CheckBox::paint(painter, QPointF(paddingX, paddingY + boxDrop), checkAmount(), t);

    const int left = textLeft();
    const int head = faces().head;
    painter.setFont(faces().kind);
    painter.setPen(t.ink());
    QRect kindBox(left, paddingY, width() - left - paddingX, head);
    QRect used;
    painter.drawText(kindBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kind_, &used);
    if (!when_.isEmpty()) {
        painter.setFont(faces().when);
        painter.setPen(t.ink3());
        kindBox.setLeft(used.right() + 1 + whenGap);
        painter.drawText(kindBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, when_);
    }

    painter.setFont(faces().preview);
    painter.setPen(t.mono());
    const int lineHeight = faces().previewLine;
    int top = paddingY + head + lineGap;
    for (const QString& line : previewLines(width())) {
        painter.drawText(QRect(left, top, width() - left - paddingX, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}

} // namespace mulvo::window
