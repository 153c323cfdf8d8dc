#pragma once
#include <QString>

#include "app/Theme.h"
#include "store/Clip.h"

class QPainter;
class QRectF;

// The compact row of a listed copy in the picker: its kind badge, its title
// over its source and age, and a pin at the right end when it is pinned.
// Painted by the list, which builds no widget per row.
namespace mulvo::PickerRow {

inline constexpr qreal badgeSize = 26;
inline constexpr qreal spacing = 12;
inline constexpr qreal padX = 10;
inline constexpr qreal padY = 7;
inline constexpr qreal pinSize = 10;

// The row's height with its padding; every compact row has it.
int height();
// "Notes · 5 min", or the age alone without a source.
QString subline(const Clip& clip, Date now);
void paint(QPainter& painter, const QRectF& rect, const Clip& clip, Theme t, Date now);

} // namespace mulvo::PickerRow
