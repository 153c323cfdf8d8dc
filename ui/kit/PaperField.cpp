/*
 * A capsule text field: a frameless QLineEdit sits inside an outline that the widget paints
 * itself, with an optional symbol before the text. The widget paints the capsule, the focus ring
 * and the symbol; the edit paints only its text. dressEdit clears the edit's base and runs again
 * on every palette change, so the edit follows the theme. An event filter repaints the field when
 * the edit's focus changes, and a press anywhere else on the field gives the edit the focus.
 */
#include "ui/kit/PaperField.h"

#include <cmath>

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include "ui/kit/Font.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/OutlinedCapsule.h"
#include "ui/kit/Symbols.h"

namespace mulvo::kit {
namespace {

constexpr qreal sidePadding = 14, gap = 8, symbolSize = 12;
// QLineEdit keeps this margin between its edge and its text.
constexpr int editMargin = 2;

} // namespace

PaperField::PaperField(const QString& prompt, std::optional<std::string> symbol, QWidget* parent)
    : QWidget(parent),
      symbol_(std::move(symbol)),
      edit_(new QLineEdit(this)) {
    edit_->setFrame(false);
    edit_->setPlaceholderText(prompt);
    edit_->setFont(Font::ui(13.5));
    // Without this filter, the edit's focus changes would never reach eventFilter, and the ring
    // would not appear or go.
    edit_->installEventFilter(this);
    // Tab and setFocus on the field both land in the edit.
    setFocusProxy(edit_);
    setFixedHeight(fieldHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(edit_, &QLineEdit::textEdited, this, &PaperField::textEdited);
    connect(edit_, &QLineEdit::returnPressed, this, &PaperField::submit);
    dressEdit();
}

QString PaperField::text() const { return edit_->text(); }

void PaperField::setText(const QString& text) { edit_->setText(text); }

QSize PaperField::sizeHint() const {
    // The width is the text's start, plus the right padding, plus the width the edit itself asks
    // for.
    return {static_cast<int>(std::ceil(textStart() + sidePadding)) + edit_->sizeHint().width(), fieldHeight};
}

// Without a symbol, the text starts at 14. With one, it starts at 14 + Symbols::side(12) + 8.
qreal PaperField::textStart() const { return sidePadding + (symbol_ ? Symbols::side(symbolSize) + gap : 0); }

void PaperField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Theme t = theme(this);
    // The field's outline is its only edge: at rest in the control colour,
    // with the focus the kit's ring.
    paintOutlinedCapsule(painter, rect(), t.card(), t.control(), 1.2);
    // The ring's radius is half the height, so it follows the capsule's round ends.
    if (edit_->hasFocus()) FocusRing::paint(painter, QRectF(rect()), height() / 2.0, t);
    if (symbol_) {
        const qreal side = Symbols::side(symbolSize);
        Symbols::paint(painter, QRectF(sidePadding, (fieldHeight - side) / 2, side, side), *symbol_, symbolSize,
                       QFont::Medium, t.ink3());
    }
}

void PaperField::resizeEvent(QResizeEvent*) {
    // The edit is widened by editMargin on each side so that its text, not its edge, starts at
    // textStart. At 200 pixels wide with no symbol, it runs from 12 to 188, 176 pixels in all.
    const int left = static_cast<int>(std::lround(textStart())) - editMargin;
    const int right = width() - static_cast<int>(sidePadding) + editMargin;
    // A field narrower than its paddings gives the edit zero width rather than a negative one.
    edit_->setGeometry(left, 0, std::max(0, right - left), fieldHeight);
}

void PaperField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) dressEdit();
    QWidget::changeEvent(event);
}

// A press on the padding or the symbol focuses the edit as a mouse focus.
void PaperField::mousePressEvent(QMouseEvent*) { edit_->setFocus(Qt::MouseFocusReason); }

bool PaperField::eventFilter(QObject* watched, QEvent* event) {
    // The field repaints on the edit's focus changes, because the ring is painted by the field,
    // not by the edit.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

// The edit draws nothing behind its text; the capsule is the field's.
void PaperField::dressEdit() {
    // The edit starts from the kit's full palette for the field's theme, so its text and selection
    // colours match; only Base is made clear.
    QPalette palette = KitRoot::palette(theme(this));
    palette.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(palette);
}

} // namespace mulvo::kit
