#pragma once
#include <vector>

#include <QWidget>

#include "app/Page.h"
#include "ui/kit/KitButton.h"

namespace mulvo {
class ClipLog;
class Preferences;
class UIState;
class Watcher;
} // namespace mulvo

namespace mulvo::kit {
class KeyCap;
}

namespace mulvo::window {

// One page's entry: its symbol and title, and for Overheard the count of
// copies that an app read without looking away. A click shows its page.
class SidebarItem final : public kit::KitButton {
public:
    static constexpr qreal cornerRadius = 10;

    // `log` is read for the count whenever `watcher` says it changed.
    SidebarItem(UIState& ui, const ClipLog& log, const Watcher& watcher, Page page, QWidget* parent = nullptr);

    Page page() const { return page_; }
    bool selected() const;
    // The badge's count; 0 shows none.
    int count() const { return count_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    qreal focusRadius() const override { return cornerRadius; }
    void nextCheckState() override {}

private:
    void recount();

    UIState& ui_;
    const ClipLog& log_;
    Page page_;
    int count_ = 0;
};

// The foot of the sidebar: the picker's shortcut and the state of the
// network seal.
class PickerCard final : public QWidget {
public:
    PickerCard(const Preferences& preferences, bool sealed, QWidget* parent = nullptr);

    const std::vector<kit::KeyCap*>& caps() const { return caps_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCaps();

    const Preferences& preferences_;
    QWidget* keys_;
    std::vector<kit::KeyCap*> caps_;
};

// The brand, one entry per page in order and the picker card at the foot;
// 228 wide, on the sidebar colour.
class Sidebar final : public QWidget {
public:
    static constexpr int width = 228;

    // `sealed`: whether the network seal took at start.
    Sidebar(UIState& ui, const ClipLog& log, const Watcher& watcher, const Preferences& preferences, bool sealed,
            QWidget* parent = nullptr);

    const std::vector<SidebarItem*>& items() const { return items_; }
    PickerCard* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<SidebarItem*> items_;
    PickerCard* card_;
};

} // namespace mulvo::window
