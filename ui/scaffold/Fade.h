#pragma once
#include <functional>

#include <QObject>

class QGraphicsOpacityEffect;
class QWidget;

namespace mulvo::kit {
class Tween;
}

namespace mulvo::window {

// Fades a widget in when it comes and out when it goes, with an ease-out; it
// is hidden once faded out. Child of the widget.
class Fade final : public QObject {
public:
    Fade(QWidget& widget, const char* name, int ms);

    // Shows the widget and fades it in, or fades it out and then hides it.
    void setShown(bool shown, bool animate = true);
    // 0 gone to 1 shown, where the fade is now.
    qreal value() const;

    // Each step, and the end, of a fade; for what the widget draws besides.
    std::function<void(qreal)> step;

private:
    void apply(qreal value);

    QWidget& widget_;
    QGraphicsOpacityEffect* effect_;
    kit::Tween* tween_;
};

} // namespace mulvo::window
