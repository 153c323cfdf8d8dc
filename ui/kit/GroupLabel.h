#pragma once
#include "ui/kit/InkLabel.h"

namespace mulvo::kit {

// The small capital caption over a group of rows or cards: the text in
// upper case by the full Unicode mapping (ß becomes SS), whatever the locale.
class GroupLabel final : public InkLabel {
public:
    explicit GroupLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace mulvo::kit
