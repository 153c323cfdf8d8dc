#pragma once
#include <span>
#include <string_view>

#include <QFont>
#include <QString>

class QColor;
class QPainter;
class QRectF;

// The interface's symbols by name ("doc.on.doc", "pin.fill"), drawn from the
// icon files in the resources: <folder>/<regular|bold|fill>/<icon>.svg.
namespace mulvo::kit::Symbols {

struct Symbol {
    std::string_view name;
    std::string_view icon;
};

// Every symbol the interface names, with its icon. A name with ".fill" added
// draws the same icon filled.
std::span<const Symbol> table();

// Where the icon folders are; share/mulvo/Icons beside the program unless set.
QString folder();
void setFolder(const QString& folder);

// The side of a symbol's square beside text of `size` pixels.
qreal side(qreal size);

// Draws symbol `name` for text of `size` in a square of side(size) centred in
// `rect`: weights up to medium in the regular icon, heavier in the bold one,
// in `colour`. An unknown name or a missing icon draws nothing and is logged
// once.
void paint(QPainter& painter, const QRectF& rect, std::string_view name, qreal size, QFont::Weight weight,
           const QColor& colour);

} // namespace mulvo::kit::Symbols
