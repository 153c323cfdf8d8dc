/*
 * Builds a dialog card as one vertical layout: the title first, then the optional body, then
 * whatever addSentence and addAnswers append, in the order they are called. The width is fixed, so
 * sizeHint derives the height from that width. paintEvent draws the rounded background and the
 * hairline itself.
 */
#include "ui/scaffold/ModalCard.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"

namespace mulvo::window {

ModalCard::ModalCard(const QString& title, QWidget* body, int width, QWidget* parent)
    : QWidget(parent),
      title_(new kit::InkLabel(title, kit::Font::serif(26), &Theme::ink)),
      content_(new QVBoxLayout(this)) {
    content_->setContentsMargins(padding, padding, padding, padding);
    content_->setSpacing(16);
    content_->addWidget(title_);
    if (body) content_->addWidget(body);
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void ModalCard::setTitle(const QString& title) { title_->setText(title); }

void ModalCard::addSentence(const QString& sentence) {
    auto* label = new kit::InkLabel(sentence, kit::Font::ui(14), &Theme::ink2);
    label->setWordWrap(true);
    content_->addWidget(label);
}

void ModalCard::addAnswers(std::initializer_list<QWidget*> answers) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes the answers to the trailing edge.
    row->addStretch(1);
    for (QWidget* answer : answers) row->addWidget(answer, 0, Qt::AlignVCenter);
    content_->addLayout(row);
}

QSize ModalCard::sizeHint() const {
    const int width = minimumWidth();
    // A wrapping sentence makes the layout height-for-width, so the height is taken at exactly the
    // fixed width.
    return {width, hasHeightForWidth() ? heightForWidth(width) : QWidget::sizeHint().height()};
}

void ModalCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = kit::theme(this);
    painter.fillPath(kit::Shapes::rounded(rect(), radius), t.bg());
    painter.setPen(QPen(t.line(), 1));
    // Inset by half a pixel so the 1-pixel border lands on whole pixels inside the edge and is not
    // clipped.
    painter.drawPath(kit::Shapes::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
}

void ModalCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

} // namespace mulvo::window
