#pragma once
#include <QColor>

namespace mulvo::gallery {

// The WCAG 2 contrast ratio of two opaque colours, 1 to 21.
double contrast(const QColor& a, const QColor& b);

} // namespace mulvo::gallery
