/*
 * Builds a token's fact box: a grid whose first row holds the title and, when the token expires, a
 * time-left chip, followed by one row per fact with a fixed-width label beside a wrapping
 * FactValue. Colours come from the theme in restyle, which runs once at the end of construction
 * and again on palette or parent changes; it reaches the widgets through the kept title, label and
 * value pointers. FactValue wraps a read-only QTextEdit with its scroll bars off. It reports the
 * height its text needs at a given width, so the grid grows a row to fit wrapped text instead of
 * scrolling it.
 */
#include "ui/kit/TokenFacts.h"

#include <cmath>
#include <memory>

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/Clock.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"

namespace mulvo::kit {
namespace {

// Changes one role on a copy of the widget's palette and sets it back, so the widget's other roles
// stay as they were.
void setTextColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

} // namespace

// An expiry later than `now` gets the accent tone; one at or before `now` gets the warn tone.
std::optional<Chip::Label> TokenFacts::chip(const TokenInfo& info, Date now) {
    if (!info.expires) return std::nullopt;
    return Chip::Label{TokenInfo::timeLeft(*info.expires, now),
                       *info.expires > now ? Chip::Tone::accent : Chip::Tone::warn};
}

TokenFacts::TokenFacts(const TokenInfo& info, const Clock& clock, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(padding, padding, padding, padding);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Column 0 is kept at least labelWidth wide, and column 1 takes all the stretch, so the values
    // get any spare width.
    grid->setColumnMinimumWidth(0, labelWidth);
    grid->setColumnStretch(1, 1);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_ = new QLabel(QString::fromStdString(info.title), this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Font::ui(12.5, QFont::DemiBold));
    header->addWidget(title_, 0, Qt::AlignVCenter);
    // The clock is read once, here, so the chip's text stays as it was when the box was built.
    if (const auto label = chip(info, clock.now())) {
        chip_ = new Chip(QString::fromStdString(label->text), label->tone, this);
        header->addWidget(chip_, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    grid->addLayout(header, 0, 0, 1, 2);

    // Row 0 is the header spanning both columns, so the facts start at row 1 in the order of
    // info.facts.
    int row = 1;
    for (const auto& [label, value] : info.facts) {
        auto* name = new QLabel(QString::fromStdString(label), this);
        name->setTextFormat(Qt::PlainText);
        name->setFont(Font::ui(12));
        name->setFixedWidth(labelWidth);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        labels_.push_back(name);
        auto* shown = new FactValue(QString::fromStdString(value), this);
        values_.push_back(shown);
        grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(shown, row, 1, Qt::AlignTop);
        ++row;
    }
    // Runs last, because it needs title_, labels_ and values_ filled.
    restyle();
}

void TokenFacts::restyle() {
    const Theme t = theme(this);
    setTextColour(*title_, QPalette::WindowText, t.ink());
    for (QLabel* label : labels_) setTextColour(*label, QPalette::WindowText, t.ink3());
    for (FactValue* value : values_) value->setColour(t.ink2());
}

void TokenFacts::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new parent or palette can change what theme(this) gives, so the inks are set again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) restyle();
}

// A rounded fill with radius 10 in the well colour at 60% opacity, with no border; the children
// draw over it.
void TokenFacts::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme(this).well();
    fill.setAlphaF(0.6f);
    painter.fillPath(Shapes::rounded(rect(), 10), fill);
}

FactValue::FactValue(const QString& text, QWidget* parent) : QWidget(parent), edit_(new QTextEdit(this)) {
    edit_->setPlainText(text);
    edit_->setReadOnly(true);
    // Mouse selection only: there is no caret or keyboard editing.
    edit_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit_->setLineWrapMode(QTextEdit::WidgetWidth);
    edit_->setFont(Font::ui(12));
    // A zero margin and clear backgrounds line the text up with its label and let the box's tint
    // show through.
    edit_->document()->setDocumentMargin(0);
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setAutoFillBackground(false);
    setTextColour(*edit_, QPalette::Base, Qt::transparent);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width makes the layout call heightForWidth, so the row grows with the wrapped
    // lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString FactValue::text() const { return edit_->toPlainText(); }

void FactValue::setColour(const QColor& colour) { setTextColour(*edit_, QPalette::Text, colour); }

void FactValue::setFace(const QFont& font) {
    edit_->setFont(font);
    // The layout is told to ask for new size hints, since the new font changes the line heights.
    updateGeometry();
}

int FactValue::heightForWidth(int width) const {
    // A clone is laid out at the asked width, so that a layout query leaves the live document's
    // width alone. The height is rounded up, so a height of 40.2 gives 41 and the last line is not
    // clipped.
    const std::unique_ptr<QTextDocument> copy(edit_->document()->clone());
    copy->setTextWidth(width);
    return static_cast<int>(std::ceil(copy->size().height()));
}

QSize FactValue::sizeHint() const {
    const int width = static_cast<int>(std::ceil(edit_->document()->idealWidth()));
    return {width, heightForWidth(width)};
}

QSize FactValue::minimumSizeHint() const {
    // The minimum is one average character by one line, so the grid may squeeze a value down to
    // that and let it wrap anywhere.
    const QFontMetrics metrics(edit_->font());
    return {metrics.averageCharWidth(), metrics.height()};
}

// The editor always covers the whole widget, and its wrapping follows this width.
void FactValue::resizeEvent(QResizeEvent*) { edit_->setGeometry(rect()); }

} // namespace mulvo::kit
