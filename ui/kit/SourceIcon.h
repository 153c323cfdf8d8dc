#pragma once
#include <optional>
#include <string>

#include <QIcon>
#include <QRectF>
#include <QWidget>

#include "app/Theme.h"
#include "store/Clip.h"

// The icon of the app a copy came from, at the head of a clip row; the kind
// badge where the app has no icon; a small padlock badge over its lower right
// corner for a secret.
namespace mulvo::kit {

class AppIcons;

class SourceIcon final : public QWidget {
public:
    static constexpr qreal defaultSize = 34;
    // How far the secret badge reaches past the icon's right and bottom edges.
    static constexpr qreal overhang = 3;

    struct Geometry {
        QRectF icon;   // the app's icon
        QRectF badge;  // the kind badge in its place
        QRectF corner; // the secret badge's ring in the card colour
        QRectF disc;   // its violet disc
        QRectF glyph;  // its padlock
    };

    static Geometry geometry(const QRectF& square);
    // The icon of the clip's source in `square`; `appIcon` null draws the
    // badge of the clip's kind, never a secret's padlock there.
    static void paint(QPainter& painter, const QRectF& square, ClipKind kind, bool secret, const QIcon& appIcon,
                      Theme theme);

    // `icons` outlives the widget.
    SourceIcon(AppIcons& icons, qreal size = defaultSize, QWidget* parent = nullptr);

    void setClip(const Clip& clip);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcons& icons_;
    qreal size_;
    ClipKind kind_ = ClipKind::text;
    bool secret_ = false;
    std::optional<std::string> app_;
};

} // namespace mulvo::kit
