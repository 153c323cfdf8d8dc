#pragma once
#include <cstdlib>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "KitResources.h"
#include "app/Theme.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Tween.h"

namespace mulvo::test {

// A themed window, shown offscreen, that holds the controls under test.
class KitHost {
public:
    explicit KitHost(Theme theme = Theme::day) {
        useStagedKitResources();
        kit::KitRoot::set(root_, theme);
        root_.resize(480, 320);
    }

    template <class Widget>
    Widget* add(Widget* widget, QPoint at = {10, 10}) {
        widget->setParent(&root_);
        widget->move(at);
        widget->resize(widget->sizeHint());
        widget->show();
        return widget;
    }

    void show() {
        root_.show();
        QApplication::setActiveWindow(&root_);
        QApplication::processEvents();
    }

    QWidget& root() { return root_; }

    // The window's pixel at `at` in `child` as last painted, not a fresh render.
    QRgb shown(const QWidget* child, QPoint at) {
        QApplication::processEvents();
        return root_.screen()->grabWindow(root_.winId()).toImage().pixel(child->mapTo(&root_, at));
    }

private:
    QWidget root_;
};

// What `widget` and its children paint on a clear image at `ratio`, with
// every move of theirs at its end. Drawn through its parent, as its window
// draws it: Qt applies a widget's graphics effect only there.
inline QImage painted(QWidget& widget, qreal ratio = 1) {
    kit::finishTweens(widget);
    QImage image(widget.size() * ratio, QImage::Format_ARGB32); // pixel() unpremultiplied
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (QWidget* parent = widget.parentWidget())
        parent->render(&image, {}, QRegion(widget.geometry()), QWidget::DrawChildren);
    else
        widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

inline void pointAt(QWidget& widget) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&widget, &enter);
}

inline void pointAway(QWidget& widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

// Channels and alpha within `tolerance`.
inline bool near(QRgb actual, QRgb expected, int tolerance = 2) {
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (qAlpha(expected) == 0) return qAlpha(actual) <= tolerance;
    return close(qRed(actual), qRed(expected)) && close(qGreen(actual), qGreen(expected)) &&
           close(qBlue(actual), qBlue(expected)) && close(qAlpha(actual), qAlpha(expected));
}

inline QRgb withAlpha(const QColor& colour, qreal alpha) {
    return qRgba(colour.red(), colour.green(), colour.blue(), qRound(colour.alpha() * alpha));
}

// Whether some pixel of `image` inside `area` (device pixels) is `colour`.
inline bool shows(const QImage& image, const QRect& area, QRgb colour, int tolerance = 3) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixel(x, y), colour, tolerance)) return true;
    return false;
}

} // namespace mulvo::test
