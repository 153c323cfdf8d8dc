#pragma once
#include <string>

#include <QWidget>

namespace mulvo::kit {
class InkLabel;
class Tween;
} // namespace mulvo::kit

// The pieces the onboarding's steps are built of.
namespace mulvo::settings {

// One entry of the side column's step list: a numbered disc and the title.
class StepRow final : public QWidget {
public:
    enum class State { done, now, later };

    static constexpr int disc = 26;
    static constexpr int gap = 12;

    StepRow(int index, const QString& title, QWidget* parent = nullptr);

    State state() const { return state_; }
    // Becoming done or ceasing to be springs the disc from the old look to the new.
    void setState(State state, bool animate = true);
    QString title() const { return title_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintLook(QPainter& painter, State state, qreal opacity);

    int index_;
    QString title_;
    State state_ = State::later;
    State before_ = State::later;
    kit::Tween* change_;
};

// A step's heading: the title in the display face, wrapped, and the text under
// it at most textWidth wide.
class StepTitle final : public QWidget {
public:
    static constexpr int textWidth = 520;

    StepTitle(const QString& title, const QString& text, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);

private:
    kit::InkLabel* title_;
};

// One point of the first step: a symbol on a soft disc, a title and a text.
class Point final : public QWidget {
public:
    static constexpr int disc = 34;

    Point(std::string symbol, const QString& title, const QString& text, QWidget* parent = nullptr);
};

// A good-coloured check mark and a line of text: "Allowed", "… hushed".
class Ticked final : public QWidget {
public:
    static constexpr int gap = 6;

    explicit Ticked(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A key shown as it must be, dotted: monospaced on the card colour inside a
// dashed outline.
class KeyBox final : public QWidget {
public:
    explicit KeyBox(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace mulvo::settings
