#pragma once
#include <optional>

#include <QWidget>

namespace mulvo::window {

// A page's heading, 8 apart: the kicker and the note only when given; the
// title in the display face and the note (at most 620 wide) wrap and grow.
class PageTitle final : public QWidget {
public:
    static constexpr int noteWidth = 620;

    PageTitle(const std::optional<QString>& kicker, const QString& title, const std::optional<QString>& note,
              QWidget* parent = nullptr);
};

} // namespace mulvo::window
