/*
 * Gathers an area's tab stops by walking the window's focus chain, then moves the focus one stop
 * forward or back, wrapping at either end.
 */
#include "ui/kit/TabCycle.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QWidget>

namespace mulvo::kit {
namespace {

// The stops inside `area` in the window's tab order, as Tab would find them.
std::vector<QWidget*> stopsIn(QWidget& area) {
    std::vector<QWidget*> stops;
    // The walk begins after `area` and ends on coming back to it or on null.
    for (QWidget* widget = area.nextInFocusChain(); widget && widget != &area; widget = widget->nextInFocusChain())
        if (area.isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            !widget->focusProxy() && widget->isVisibleTo(&area) && widget->isEnabled())
            stops.push_back(widget);
    return stops;
}

} // namespace

bool cycleFocus(QWidget& area, bool next) {
    const std::vector<QWidget*> stops = stopsIn(area);
    if (stops.empty()) return false;
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    // Focus outside the stops: -1 makes the next the first, count makes the previous the last.
    // With 3 stops, back from the first gives (0 - 1 + 3) % 3 = 2.
    const std::ptrdiff_t from = at == stops.end() ? (next ? -1 : count) : at - stops.begin();
    QWidget* stop = stops[static_cast<std::size_t>(((next ? from + 1 : from - 1) + count) % count)];
    // Cleared first so that setFocus gives the focus anew, with its reason.
    if (stop->hasFocus()) stop->clearFocus();
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace mulvo::kit
