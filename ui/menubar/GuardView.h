#pragma once
#include <functional>

#include <QSize>
#include <QWidget>

class QAbstractButton;

namespace mulvo {

class ColorScheme;
class GuardModel;
class UIState;
namespace kit {
class InkLabel;
} // namespace kit

// The paste guard's prompt: the mark, "Paste your <kind> into <app>?" over
// what would become of the secret there, and the three answers. Escape is
// "Don't paste"; Return does nothing, so a paste is never let through by a
// key typed in passing. Tab moves between the answers and Space presses one.
// It follows the model, so a refilled prompt on screen is drawn again.
class GuardView final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize size{420, 196};
    static constexpr int padding = 18;
    static constexpr qreal cornerRadius = 18;

    struct Answers {
        std::function<void()> cancel;
        std::function<void()> paste;
        std::function<void()> trust;
    };

    // The model outlives the view.
    GuardView(GuardModel& model, Answers answers, QWidget* parent = nullptr);

Q_SIGNALS:
    // A press on the prompt outside its buttons.
    void touched();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();

    GuardModel& model_;
    kit::InkLabel* title_;
    kit::InkLabel* consequence_;
    QAbstractButton* buttons_[3];
};

// The prompt's root: the palette the UI state chooses for the desktop's
// scheme, around the prompt.
class GuardRoot final : public QWidget {
public:
    // `ui` and `scheme` outlive the root.
    GuardRoot(UIState& ui, ColorScheme& scheme, GuardModel& model, GuardView::Answers answers,
              QWidget* parent = nullptr);

    GuardView& view() const { return *view_; }

private:
    GuardView* view_;
};

} // namespace mulvo
