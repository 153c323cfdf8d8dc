/*
 * Shows the UI state's toast as a capsule near the parent's bottom edge, driven by one tween whose
 * value from 0 to 1 sets both its offset and its opacity. follow reacts to toast changes by taking
 * the new text and aiming the tween; place recomputes the geometry on each tween step, at its end
 * and on every parent resize through the event filter. The text is kept when the toast clears so
 * the capsule still shows while it leaves.
 */
#include "ui/window/ToastBar.h"

#include <cmath>

#include <QEvent>
#include <QPainter>

#include "app/UIState.h"
#include "ui/kit/Easing.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Tween.h"

namespace mulvo::window {
namespace {
QFont toastFont() { return kit::Font::ui(13, QFont::Medium); }
} // namespace

ToastBar::ToastBar(UIState& ui, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      shown_(new kit::Tween(*this, "toast", ms, kit::Easing::easeOut())) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&ui, &UIState::toastChanged, this, &ToastBar::follow);
    connect(shown_, &QVariantAnimation::valueChanged, this, &ToastBar::place);
    connect(shown_, &QAbstractAnimation::finished, this, &ToastBar::place);
    // The parent must not be null; its resizes reach eventFilter and re-place the bar.
    parent->installEventFilter(this);
    follow();
    // Jumps straight to the current state so nothing animates at construction.
    shown_->jumpTo(ui.toast() ? 1 : 0);
    place();
}

QSize ToastBar::sizeHint() const { return kit::TextLine::padded(toastFont(), text_, 18, 10); }

void ToastBar::follow() {
    if (ui_.toast()) {
        text_ = QString::fromStdString(*ui_.toast());
        // The text changes only when a toast is present.
        shown_->moveTo(1);
    } else {
        shown_->moveTo(0);
    }
    place();
    update();
}

void ToastBar::place() {
    const qreal shown = shown_->value();
    // Hidden whenever the tween is at 0 or there is no text yet.
    setVisible(shown > 0 && !text_.isEmpty());
    if (!isVisible()) return;
    // Raised on every placement so siblings added later do not cover it.
    raise();
    const QSize size = sizeHint();
    const QRect area = parentWidget()->rect();
    const int rest = area.height() - above - size.height();
    // At shown 1 the top is parent height - 28 - height; at 0 it is the parent's bottom edge.
    // Parent 600, height 36: 536, then 536 + lround(0.5 * 64) = 568 at 0.5, and 600 at 0.
    const int y = rest + static_cast<int>(std::lround((1 - shown) * (above + size.height())));
    setGeometry((area.width() - size.width()) / 2, y, size.width(), size.height());
    update();
}

void ToastBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity follows the same tween value as the slide.
    painter.setOpacity(shown_->value());
    const Theme t = kit::theme(this);
    painter.fillPath(kit::Shapes::capsule(rect()), t.ink());
    kit::TextLine::paint(painter, rect(), toastFont(), text_, t.bg());
}

bool ToastBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the parent's resizes matter; every event still goes on to the base filter.
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

} // namespace mulvo::window
