#pragma once
#include <string_view>

#include <QRectF>
#include <QWidget>

#include "app/Theme.h"
#include "store/Clip.h"

// A rounded square that tells a clip's kind at a glance: the padlock on
// violet for a secret, else the symbol of text, link, image or file on the
// well colour.
namespace mulvo::kit {

class KindBadge final : public QWidget {
public:
    static constexpr qreal defaultSize = 24;

    struct Geometry {
        QRectF square;
        qreal radius;
        qreal symbolSize; // the symbol's text size
        QRectF glyph;     // the padlock's square, inset from the badge
    };

    // The badge filling `square`.
    static Geometry geometry(const QRectF& square);
    static std::string_view symbol(ClipKind kind);
    static void paint(QPainter& painter, const QRectF& square, ClipKind kind, bool secret, Theme theme);

    KindBadge(ClipKind kind, bool secret, qreal size = defaultSize, QWidget* parent = nullptr);

    void set(ClipKind kind, bool secret);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipKind kind_;
    bool secret_;
    qreal size_;
};

} // namespace mulvo::kit
