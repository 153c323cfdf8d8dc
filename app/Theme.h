#pragma once
#include <QColor>
#include <QRgb>

namespace mulvo {

// The palette of a window: night or day. Every mode colour derives from
// `dark`; the fixed colours, built on the product's violet, look the same in
// both modes.
struct Theme {
    bool dark = false;

    static const Theme day;
    static const Theme night;

    bool operator==(const Theme&) const = default;

    QColor bg() const { return pick(0x1D1A21, 0xF6F1EA); }   // window and panel background
    QColor side() const { return pick(0x26222B, 0xEEE7DD); } // sidebar
    QColor card() const { return pick(0x2B2631, 0xFFFBF5); } // cards, raised surfaces
    QColor well() const { return pick(0x26222B, 0xE9E1D5); } // recessed wells: tracks, key caps, chips
    QColor hover() const { return pick(0x322C39, 0xF0E8DD); }
    QColor line() const { return pick(0x3A3441, 0xE3D9CB); }  // hairlines, card borders
    QColor line2() const { return pick(0x524A5B, 0xCDBFAE); } // stronger outlines
    // What shows a control's state at rest (an off switch's ring and knob, an
    // empty tick box, a scroll bar's handle): 3:1 on every surface.
    QColor control() const { return pick(0x857B8E, 0x867988); }
    QColor ink() const { return pick(0xF1EBE4, 0x261D2A); }  // main text
    QColor ink2() const { return pick(0xD2C8D4, 0x55475A); } // secondary text and icons
    QColor ink3() const { return pick(0xB4A8B8, 0x6A5C6C); } // captions, notes, group labels
    QColor accentText() const { return pick(0xC9B6EE, 0x5B3E96); }
    QColor accentSoft() const { return pick(0x3A3150, 0xECE3F7); }
    QColor sel() const { return pick(0x37303F, 0xF6F1EA); } // the selected sidebar item
    QColor danger() const { return pick(0xF0A08A, 0xA8432A); }
    QColor dangerSoft() const { return pick(0x4A2C24, 0xF8E3D6); }
    QColor good() const { return pick(0xA8D5A2, 0x2F6A2E); }
    QColor goodSoft() const { return pick(0x2B3B28, 0xE3EEDC); }
    QColor mono() const { return pick(0xD7CDE0, 0x4A3D50); } // monospaced text, masked secrets above all
    // Text and symbols on inkViolet fills.
    QColor onAccent() const { return onViolet(); }

    // The product mark and the badges of a secret; an on switch's track.
    static QColor violet() { return fixed<0x8E6FC8>(); }
    // Fills of primary pills, selected segments, filled key caps, ticked boxes.
    static QColor inkViolet() { return fixed<0x7556B3>(); }
    static QColor inkVioletHover() { return fixed<0x8263BF>(); }
    static QColor onViolet() { return fixed<0xFFFFFF>(); }
    // The glyph of the mark and of the badges that carry it.
    static QColor cream() { return fixed<0xFBF5EA>(); }

private:
    QColor pick(QRgb ofNight, QRgb ofDay) const { return QColor(dark ? ofNight : ofDay); }

    template <QRgb rgb>
    static const QColor& fixed() {
        static const QColor colour(rgb);
        return colour;
    }
};

inline constexpr Theme Theme::day{false};
inline constexpr Theme Theme::night{true};

} // namespace mulvo
