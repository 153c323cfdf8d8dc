#include "ui/kit/Card.h"

#include <QChildEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"

namespace mulvo::kit {
namespace {

// The border, a child above the content that lets every click through.
class CardBorder final : public QWidget {
public:
    explicit CardBorder(QWidget* card) : QWidget(card) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme(this).line(), 1));
        const qreal corner = static_cast<Card*>(parentWidget())->cornerRadius();
        painter.drawPath(Shapes::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5));
    }
};

} // namespace

Card::Card(int padding, QWidget* parent) : QWidget(parent), content_(new QVBoxLayout(this)) {
    border_ = new CardBorder(this);
    content_->setSpacing(0);
    content_->setContentsMargins(padding, padding, padding, padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::rounded(rect(), radius_), theme(this).card());
}

void Card::setCornerRadius(qreal corner) {
    radius_ = corner;
    update();
}

void Card::resizeEvent(QResizeEvent*) { border_->setGeometry(rect()); }

void Card::childEvent(QChildEvent* event) {
    if (border_ && event->added() && event->child() != border_ && event->child()->isWidgetType()) border_->raise();
    QWidget::childEvent(event);
}

} // namespace mulvo::kit
