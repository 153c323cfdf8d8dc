/*
 * A frameless, always-on-top tool window that shows without taking focus, used for the cards and
 * notes. Native setup in prepare runs only once, before the window is first shown or drawn.
 * present shows the panel at full opacity, stamps its show time and raises every visible panel in
 * order of level, then show time. Fades animate windowOpacity only when the desktop composites;
 * otherwise the panel shows and hides at once and is clipped to a rounded mask. leaving_ marks a
 * panel fading out: showing() is false during the fade, and a later present keeps the fade from
 * hiding it.
 */
#include "ui/menubar/FloatingPanel.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/FloatingWindow.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"

namespace mulvo {

FloatingPanel::FloatingPanel(const QString& title, Role role, QSize size, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      role_(role) {
    setWindowTitle(title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Read once, at construction; every later choice between fading and clipping follows it.
    composited_ = FloatingWindow::composited();
    // Decides the window's visual, so it is set before the window exists.
    if (composited_) setAttribute(Qt::WA_TranslucentBackground);
    resize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::setContent(QWidget* content) {
    // The old content widgets and their layout items are deleted, so the panel holds only the new
    // content.
    while (QLayoutItem* item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout()->addWidget(content);
}

void FloatingPanel::prepare() {
    if (prepared_) return;
    prepared_ = true;
    // Calling winId() brings the native window into being, so the settings below apply before the
    // first show.
    const auto native = static_cast<std::uint32_t>(winId());
    // Qt::Tool makes the others utility windows.
    if (role_ == Role::notification) FloatingWindow::markAsNotification(native);
    FloatingWindow::showOnAllWorkspaces(native);
}

void FloatingPanel::showUnseen() {
    prepare();
    // Showing with WA_DontShowOnScreen runs polish and layout without putting the window on
    // screen.
    setAttribute(Qt::WA_DontShowOnScreen);
    show();
    // Layouts and scroll bars settle on posted events: delivered now, so that
    // the panel is drawn as it will be shown.
    for (QWidget* widget : findChildren<QWidget*>()) QCoreApplication::sendPostedEvents(widget);
    QCoreApplication::sendPostedEvents(this);
    repaint();
    hide();
    // The attribute is cleared, so a later present shows the window for real.
    setAttribute(Qt::WA_DontShowOnScreen, false);
}

void FloatingPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (composited_) return;
    // Without compositing there is no translucency, so the corners are clipped by a mask of the
    // rounded shape, made again on each resize.
    setMask(QRegion(kit::Shapes::rounded(QRectF(rect()), cornerRadius).toFillPolygon().toPolygon()));
}

void FloatingPanel::present() {
    prepare();
    // Clearing leaving_ and stopping any fade keeps a fade-out in progress from hiding the panel.
    leaving_ = false;
    if (fade_) fade_->stop();
    setWindowOpacity(1);
    show();
    FloatingWindow::keepAboveEverywhere(static_cast<std::uint32_t>(winId()));
    shownAt_ = std::chrono::steady_clock::now();
    restack();
}

void FloatingPanel::restack() {
    std::vector<FloatingPanel*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<FloatingPanel*>(widget); panel && panel->isVisible()) shown.push_back(panel);
    std::sort(shown.begin(), shown.end(), [](const FloatingPanel* a, const FloatingPanel* b) {
        // Panels sort by level, then by show time, so at the same level the one shown later ends
        // on top.
        return std::tie(a->level_, a->shownAt_) < std::tie(b->level_, b->shownAt_);
    });
    // Each raise puts the panel on top of the others, so the last is highest.
    for (FloatingPanel* panel : shown) panel->raise();
}

void FloatingPanel::fadeIn(Seconds fade) {
    if (!composited_) {
        present();
        return;
    }
    present();
    // present has just set full opacity; it is set to zero so the fade starts from clear.
    setWindowOpacity(0);
    animate(1, fade);
}

void FloatingPanel::fadeOut(Seconds fade) {
    if (!isVisible()) return;
    leaving_ = true;
    if (fade_) fade_->stop();
    if (!composited_) {
        hide();
        return;
    }
    animate(0, fade);
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
        // The panel hides only if it is still leaving, so a fadeIn that came in between keeps it
        // up.
        if (leaving_) hide();
    });
}

bool FloatingPanel::showing() const { return isVisible() && !leaving_; }

void FloatingPanel::animate(qreal to, Seconds fade) {
    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    // The fade's seconds become milliseconds: 0.2 gives 200. No start value is set, so the fade
    // starts from the current opacity.
    fade_->setDuration(static_cast<int>(fade.count() * 1000));
    fade_->setEndValue(to);
    fade_->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingPanel::paintCardFace(QWidget& card) {
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = kit::theme(&card);
    const QRectF face = QRectF(card.rect());
    painter.fillPath(kit::Shapes::rounded(face, cornerRadius), t.bg());
    painter.setPen(QPen(t.line2(), 1));
    // The 1-pixel line is inset by half a pixel so that it lands on the edge pixels, and its
    // radius is reduced by 0.5 so that it follows the fill's curve.
    painter.drawPath(kit::Shapes::rounded(face.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}

} // namespace mulvo
