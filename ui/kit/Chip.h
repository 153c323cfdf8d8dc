#pragma once
#include <optional>
#include <string>

#include <QColor>
#include <QWidget>

#include "app/Theme.h"

// A small capsule label in one of five tones. Its text is shown verbatim.
namespace mulvo::kit {

class Chip final : public QWidget {
public:
    enum class Tone { good, warn, accent, plain, quiet };
    // What a chip shows, as the functions that decide it answer.
    struct Label {
        std::string text;
        Tone tone;

        bool operator==(const Label&) const = default;
    };
    struct Colours {
        QColor text;
        std::optional<QColor> fill; // none for quiet
    };

    static Colours colours(Tone tone, Theme theme);
    static QFont font();
    // The capsule around `text`.
    static QSizeF size(const QString& text);
    // The capsule of `text` at its size, its left edge at rect's left, centred
    // on rect's height.
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, Tone tone, Theme theme);

    explicit Chip(QString text = {}, Tone tone = Tone::plain, QWidget* parent = nullptr);

    void set(QString text, Tone tone);
    const QString& text() const { return text_; }
    Tone tone() const { return tone_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Tone tone_;
};

} // namespace mulvo::kit
