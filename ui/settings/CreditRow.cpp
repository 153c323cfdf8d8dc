/*
 * Shows one credit in the acknowledgements as a RowButton over a scrolling panel of its licence
 * text, with the panel's height driven by the Tween move_. setOpen loads the text and shows the
 * panel, then runs the tween toward 1 or 0. Each step calls updateGeometry and place, so the
 * layout rereads sizeHint: the button's height plus openness times the panel's height. The button
 * reads openness to turn its chevron, and the panel is hidden when a close finishes. The hover
 * fill and the panel's well are both clipped to the rounded shape of the enclosing Card.
 */
#include "ui/settings/CreditRow.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/kit/Card.h"
#include "ui/kit/Easing.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Tween.h"

namespace mulvo::settings {
namespace {

constexpr qreal across = 16, down = 12, lineGap = 2, itemSpacing = 12, minimumSpace = 8, chevronSize = 11;
// panelMargin is the space around the licence text inside its panel.
constexpr int panelMargin = 14;

QFont nameFont() { return kit::Font::ui(14, QFont::Medium); }
QFont byFont() { return kit::Font::ui(12); }
QFont chipFont() { return kit::Font::ui(11.5, QFont::DemiBold); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// The rounded shape of the card around `widget`, in its coordinates: what a
// row paints stays inside it.
QPainterPath cardShape(const QWidget& widget) {
    // The rectangle of the nearest Card ancestor is shifted by the widget's offset: a row at (0,
    // 40) in the card sees the card starting at (0, −40).
    for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget())
        if (const auto* card = dynamic_cast<const kit::Card*>(up))
            return kit::Shapes::rounded(QRectF(card->rect()).translated(-widget.mapTo(card, QPoint())),
                                        card->cornerRadius());
    // With no Card above it, the widget's own rectangle is the limit.
    QPainterPath whole;
    whole.addRect(QRectF(widget.rect()));
    return whole;
}

// The row's button: name and maker, the licence chip and the chevron, on the
// hover colour under the pointer. Return presses it, as Space does.
class RowButton final : public kit::KitButton {
public:
    // The button keeps references to the row's own credit and to the row it belongs to.
    RowButton(const Credit& credit, const CreditRow& row) : credit_(credit), row_(row) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(fromStd(credit.name + ", " + credit.licence));
    }

    QSize sizeHint() const override {
        const QSizeF name = kit::TextLine::size(nameFont(), fromStd(credit_.name));
        const QSizeF by = kit::TextLine::size(byFont(), fromStd(credit_.by));
        const QSize chip = kit::TextLine::padded(chipFont(), fromStd(credit_.licence), 9, 4);
        const qreal words = std::max(name.width(), by.width());
        // The width adds both side paddings, the wider text line, the gap before the chip, the
        // chip itself, the spacing and the chevron.
        const qreal wide =
            across * 2 + words + minimumSpace + chip.width() + itemSpacing + kit::Symbols::side(chevronSize);
        // The height is the taller of the two text lines and the chip, plus the top and bottom
        // padding.
        const qreal high = std::max<qreal>(name.height() + lineGap + by.height(), chip.height());
        return {int(std::ceil(wide)), int(std::ceil(high + down * 2))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme t = kit::theme(this);
        // The hover fill is clipped to the card, so a row at the card's corner keeps the rounded
        // edge.
        if (isLit()) painter.fillPath(cardShape(*this).intersected(whole()), t.hover());

        const QRectF inner = QRectF(rect()).adjusted(across, down, -across, -down);
        const qreal chevron = kit::Symbols::side(chevronSize);
        const QRectF turn(inner.right() - chevron, inner.center().y() - chevron / 2, chevron, chevron);
        painter.save();
        painter.translate(turn.center());
        // Openness 0 gives 0° and 1 gives 180°, so the chevron points up when open and turns along
        // with the tween.
        painter.rotate(180 * row_.openness());
        painter.translate(-turn.center());
        kit::Symbols::paint(painter, turn, "chevron.down", chevronSize, QFont::DemiBold, t.ink3());
        painter.restore();

        const QString licence = fromStd(credit_.licence);
        const QSize chipSize = kit::TextLine::padded(chipFont(), licence, 9, 4);
        // Items are laid out from the right: the chevron at the inner edge, then the chip
        // itemSpacing to its left, centred vertically.
        const QRectF chip(turn.left() - itemSpacing - chipSize.width(), inner.center().y() - chipSize.height() / 2.0,
                          chipSize.width(), chipSize.height());
        painter.fillPath(kit::Shapes::capsule(chip), t.accentSoft());
        kit::TextLine::paint(painter, chip, chipFont(), licence, t.accentText());

        const qreal nameHigh = kit::TextLine::size(nameFont(), fromStd(credit_.name)).height();
        const qreal byHigh = kit::TextLine::size(byFont(), fromStd(credit_.by)).height();
        // The name and maker lines are centred together as one block.
        const qreal top = inner.center().y() - (nameHigh + lineGap + byHigh) / 2;
        const qreal wordsWidth = chip.left() - minimumSpace - inner.left();
        kit::TextLine::draw(painter, QRectF(inner.left(), top, wordsWidth, nameHigh), fromStd(credit_.name), nameFont(),
                            t.ink());
        kit::TextLine::draw(painter, QRectF(inner.left(), top + nameHigh + lineGap, wordsWidth, byHigh),
                            fromStd(credit_.by), byFont(), t.ink3());
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Return and Enter click the button; other keys, Space among them, go to the base class.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            click();
        else
            KitButton::keyPressEvent(event);
    }

private:
    QPainterPath whole() const {
        QPainterPath path;
        path.addRect(QRectF(rect()));
        return path;
    }

    const Credit& credit_;
    const CreditRow& row_;
};

} // namespace

void scrollPlainly(QScrollArea& area, QWidget* content) {
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.setWidgetResizable(true);
    area.setWidget(content);
    // With the viewport unfilled, the well that CreditRow paints behind the panel shows through.
    area.viewport()->setAutoFillBackground(false);
}

CreditRow::CreditRow(Credit credit, std::filesystem::path resources, std::function<void()> toggle, QWidget* parent)
    : QWidget(parent),
      credit_(std::move(credit)),
      resources_(std::move(resources)),
      button_(new RowButton(credit_, *this)),
      panel_(new QScrollArea(this)),
      text_(new kit::InkLabel({}, kit::Font::mono(11.5), &Theme::ink2)),
      move_(new kit::Tween(*this, "creditRowMove", moveMs, kit::Easing::easeOut())) {
    // The button is made without a parent in the initializer list, so it is adopted here.
    button_->setParent(this);
    button_->setAccessibleDescription(QString::fromLatin1(showHint));
    // The owner's callback decides what a click does; the row does not open itself.
    connect(button_, &QAbstractButton::clicked, this, std::move(toggle));

    text_->setMargin(panelMargin);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setAutoFillBackground(false);
    scrollPlainly(*panel_, text_);
    // The panel starts hidden, which makes panelFullHeight 0 until the row is opened.
    panel_->hide();

    connect(move_, &QVariantAnimation::valueChanged, this, [this] {
        updateGeometry();
        place();
    });
    // A close hides the panel only at its end, so it folds away visibly; a reopening before then
    // sets open_ again and keeps it shown.
    connect(move_, &QAbstractAnimation::finished, this, [this] {
        if (!open_) panel_->hide();
        updateGeometry();
        place();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CreditRow::setOpen(bool open, bool animate) {
    // A repeated state returns here, so the text is not reread and the tween is not restarted.
    if (open == open_) return;
    open_ = open;
    button_->setAccessibleDescription(QString::fromLatin1(open ? hideHint : showHint));
    if (open) {
        // The licence is read again at each opening, and the panel scrolls back to its top.
        text_->setText(QString::fromStdString(credit_.text(resources_)));
        panel_->verticalScrollBar()->setValue(0);
        panel_->show();
    }
    if (animate) {
        move_->moveTo(open ? 1 : 0);
    } else {
        move_->jumpTo(open ? 1 : 0);
        // Without a tween run, a close hides the panel at once instead of in the finished handler.
        if (!open) panel_->hide();
    }
    updateGeometry();
    place();
    button_->update();
}

// Clamped, so the chevron angle and the heights stay within closed and fully open.
qreal CreditRow::openness() const { return std::clamp(move_->value(), 0.0, 1.0); }

int CreditRow::panelFullHeight() const {
    if (panel_->isHidden()) return 0;
    // The text is measured at the row's width, or at the button's hinted width when the row is
    // narrower, and capped at panelHeight.
    return std::min(panelHeight, text_->heightForWidth(std::max(width(), button_->sizeHint().width())));
}

QSize CreditRow::sizeHint() const {
    const QSize button = button_->sizeHint();
    // For example, a 60-pixel button with a 200-pixel panel at openness 0.5 asks for 160 pixels.
    return {button.width(), button.height() + int(std::round(openness() * panelFullHeight()))};
}

void CreditRow::resizeEvent(QResizeEvent*) { place(); }

void CreditRow::place() {
    const int buttonHeight = button_->sizeHint().height();
    button_->setGeometry(0, 0, width(), buttonHeight);
    panel_->setGeometry(0, buttonHeight, width(), int(std::round(openness() * panelFullHeight())));
    update();
}

void CreditRow::paintEvent(QPaintEvent*) {
    // A closed row paints nothing of its own.
    if (panel_->isHidden()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath area;
    area.addRect(QRectF(panel_->geometry()));
    QColor well = kit::theme(this).well();
    well.setAlphaF(0.6F);
    // The 60 % well is clipped to the card, so a panel in the last row keeps the card's rounded
    // bottom.
    painter.fillPath(cardShape(*this).intersected(area), well);
}

} // namespace mulvo::settings
