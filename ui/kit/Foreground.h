#pragma once
class QColor;
class QWidget;

namespace mulvo::kit {

// Gives `widget` and what it holds `colour` for text and for whatever draws
// in the palette's foreground (a spinner), in every colour group: a
// container such as a pill decides the colour of the label it holds.
void setForeground(QWidget& widget, const QColor& colour);

} // namespace mulvo::kit
