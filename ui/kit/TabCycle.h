#pragma once

class QWidget;

namespace mulvo::kit {

// Moves the keyboard focus to the next (or, with `next` false, the previous)
// tab stop inside `area`, round from the last to the first, as Tab does in a
// window of its own: a dialog or a cover over the window keeps the keyboard
// so. A stop that holds the focus already, given without a ring by the
// window's activation, takes it anew, so that Tab shows where it is. False
// when `area` holds no stop.
bool cycleFocus(QWidget& area, bool next);

} // namespace mulvo::kit
