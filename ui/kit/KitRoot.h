#pragma once
#include <QPalette>

#include "app/Theme.h"

class QWidget;

namespace mulvo {
class ColorScheme;
class UIState;
} // namespace mulvo

namespace mulvo::kit {

// The theme of the nearest kit root at or above `widget`; Theme::day where no
// root has set one. Views look it up on each paint, since it changes at run time.
Theme theme(const QWidget* widget);

// The root widget of a window carries the window's theme for every view below.
namespace KitRoot {

// Qt's own widgets follow the theme through this palette.
QPalette palette(Theme theme);

// Gives `root` the theme and its palette. A new theme reaches every widget
// below as a PaletteChange, which repaints it.
void set(QWidget& root, Theme theme);

// Sets root's theme to ui.theme(scheme) now and again whenever the appearance,
// its override or the desktop's scheme changes, for as long as root lives;
// tooltips and every menu take it too. A popup or dialog below root is a window, which takes
// root's palette only with Qt::WA_WindowPropagation or its own setPalette().
// Every root of the program follows the same `scheme`, which outlives `ui`.
void follow(QWidget& root, UIState& ui, ColorScheme& scheme);

} // namespace KitRoot
} // namespace mulvo::kit
