#pragma once
#include <filesystem>
#include <functional>

#include <QWidget>

#include "ui/settings/Credit.h"

class QLabel;
class QScrollArea;

namespace mulvo::kit {
class KitButton;
class Tween;
} // namespace mulvo::kit

namespace mulvo::settings {

// Makes `area` scroll `content` up and down only, drawing nothing of its own:
// the sheet's list and each licence panel.
void scrollPlainly(QScrollArea& area, QWidget* content);

// One credit in its group's card: a button with the name, the maker, the
// licence chip and a chevron, and under it, while open, the licence text in a
// panel of its own that scrolls. What it paints stays inside the card's
// rounded corners.
class CreditRow final : public QWidget {
public:
    static constexpr int panelHeight = 220;
    static constexpr int moveMs = 180;
    static constexpr const char* showHint = "Shows the licence";
    static constexpr const char* hideHint = "Hides the licence";

    // `toggle` runs on a click; `resources` holds the Licences folder.
    CreditRow(Credit credit, std::filesystem::path resources, std::function<void()> toggle, QWidget* parent = nullptr);

    const Credit& credit() const { return credit_; }
    bool isOpen() const { return open_; }
    // Opening reads the licence afresh.
    void setOpen(bool open, bool animate = true);

    kit::KitButton* button() const { return button_; }
    QScrollArea* panel() const { return panel_; }
    QLabel* licence() const { return text_; }
    // 0 closed to 1 open, where the move is now: the chevron's half turn and
    // the panel's share of its height.
    qreal openness() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int panelFullHeight() const;
    void place();

    Credit credit_;
    std::filesystem::path resources_;
    bool open_ = false;
    kit::KitButton* button_;
    QScrollArea* panel_;
    QLabel* text_;
    kit::Tween* move_;
};

} // namespace mulvo::settings
