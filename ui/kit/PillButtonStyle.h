#pragma once
#include <QColor>
#include <QFont>

#include "app/Theme.h"

namespace mulvo::kit {

// The look of a text button: one of four kinds in two sizes.
struct PillButtonStyle {
    enum class Kind { primary, secondary, quiet, danger };

    Kind kind = Kind::secondary;
    bool small = false;

    bool operator==(const PillButtonStyle&) const = default;

    static constexpr PillButtonStyle pill(Kind kind, bool small = false) { return {kind, small}; }
    static const PillButtonStyle primary;
    static const PillButtonStyle secondary;
    static const PillButtonStyle quiet;

    // Only the secondary pill shows its ring; the others ring in their fill,
    // so a quiet or danger pill away from the pointer draws nothing at all.
    struct Look {
        QColor label, fill, ring;
    };
    Look look(Theme theme, bool pointerOver) const;

    QFont font() const;
    qreal horizontalPadding() const { return small ? 12 : 20; }
    qreal verticalPadding() const { return small ? 6 : 10; }
    static constexpr qreal ringWidth = 1.2;
};

inline constexpr PillButtonStyle PillButtonStyle::primary{PillButtonStyle::Kind::primary, false};
inline constexpr PillButtonStyle PillButtonStyle::secondary{PillButtonStyle::Kind::secondary, false};
inline constexpr PillButtonStyle PillButtonStyle::quiet{PillButtonStyle::Kind::quiet, false};

} // namespace mulvo::kit
