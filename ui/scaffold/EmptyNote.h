#pragma once
#include "ui/kit/Card.h"

namespace mulvo::window {

// What stands in place of an empty list: a title in the display face over a
// wrapping text, on a card spanning the column.
class EmptyNote final : public QWidget {
public:
    EmptyNote(const QString& title, const QString& text, QWidget* parent = nullptr);
};

} // namespace mulvo::window
