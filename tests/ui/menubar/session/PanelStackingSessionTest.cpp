// The floating panels among themselves, on a desktop with a window manager:
// whatever order they are shown in, the server stacks the shown ones by level.
#include "ui/menubar/FloatingPanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/DesktopSupport.h"
#include "support/ServerHandled.h"
#include "support/ServerWindow.h"

namespace mulvo {
namespace {

using Level = FloatingPanel::Level;
using Role = FloatingPanel::Role;
using test::waitUntil;

class PanelStackingSessionTest : public testing::Test {
protected:
    void SetUp() override {
        // Over one another, as the surfaces can be near the tray's corner.
        const std::pair<FloatingPanel*, Level> levels[] = {{&card, Level::status},
                                                           {&picker, Level::modalPanel},
                                                           {&guard, Level::modalPanel},
                                                           {&menu, Level::popUpMenu}};
        int offset = 0;
        for (const auto& [panel, level] : levels) {
            panel->setLevel(level);
            panel->move(600 + offset, 200 + offset);
            offset += 40;
        }
    }

    bool viewable(FloatingPanel& panel) { return test::viewable(x, static_cast<xcb_window_t>(panel.winId())); }
    // Shows each in turn, as the surfaces come up one after another.
    void show(const std::vector<FloatingPanel*>& panels) {
        for (FloatingPanel* panel : panels) {
            panel->present();
            ASSERT_TRUE(waitUntil([&] { return viewable(*panel); }));
        }
    }
    // Above the ordinary windows and on every workspace, as the window
    // manager holds it.
    bool floatsEverywhere(FloatingPanel& panel) {
        const auto window = static_cast<xcb_window_t>(panel.winId());
        return test::hasAtom(x, window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE") &&
               x.cardinal(window, x.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL) == 0xFFFFFFFF;
    }
    // The window manager has let the window go (ICCCM's withdrawal is done).
    bool withdrawn(FloatingPanel& panel) {
        const xcb_atom_t state = x.atom("WM_STATE");
        return x.cardinal(static_cast<xcb_window_t>(panel.winId()), state, state).value_or(0) == 0;
    }
    void hideAll() {
        for (FloatingPanel* panel : {&card, &picker, &guard, &menu}) {
            panel->hide();
            ASSERT_TRUE(waitUntil([&] { return !viewable(*panel); }));
        }
    }
    // `panels` bottom to top as the server stacks them; empty while one is
    // not on the root.
    std::vector<FloatingPanel*> stacked(const std::vector<FloatingPanel*>& panels) {
        std::vector<std::pair<std::size_t, FloatingPanel*>> places;
        for (FloatingPanel* panel : panels) {
            const auto place = test::stackingPlace(x, static_cast<xcb_window_t>(panel->winId()));
            if (!place) return {};
            places.emplace_back(*place, panel);
        }
        std::sort(places.begin(), places.end());
        std::vector<FloatingPanel*> order;
        for (const auto& [place, panel] : places) order.push_back(panel);
        return order;
    }
    // The server stacks `expected` bottom to top once this program has
    // handled its events and the window manager the requests that made. Seen
    // earlier, the order can be one the window manager is only passing
    // through while it raises the panels one by one.
    void expectStacked(const std::vector<FloatingPanel*>& expected) {
        ASSERT_TRUE(test::handledServerEvents());
        ASSERT_TRUE(test::windowManagerHandled());
        EXPECT_EQ(stacked(expected), expected) << names(stacked(expected));
    }
    static std::string names(const std::vector<FloatingPanel*>& panels) {
        std::string text;
        for (const FloatingPanel* panel : panels) text += panel->windowTitle().toStdString() + " ";
        return text;
    }

    XcbConnection x;
    FloatingPanel card{"card", Role::notification, QSize(300, 120)};
    FloatingPanel picker{"picker", Role::utility, QSize(300, 200)};
    FloatingPanel guard{"guard", Role::utility, QSize(300, 200)};
    FloatingPanel menu{"menu", Role::utility, QSize(300, 200)};
};

TEST_F(PanelStackingSessionTest, TheShownPanelsStandByLevelWhateverOrderTheyCameIn) {
    // Each set of surfaces, bottom to top by level.
    const std::vector<std::vector<FloatingPanel*>> sets = {
        {&picker, &card}, {&card, &menu}, {&picker, &menu}, {&picker, &card, &menu}};
    for (const auto& byLevel : sets) {
        std::vector<FloatingPanel*> order = byLevel;
        std::sort(order.begin(), order.end());
        do {
            SCOPED_TRACE("shown in the order " + names(order));
            show(order);
            expectStacked(byLevel);
            // Shown again while up, as the card is for each new secret.
            show({byLevel.front()});
            expectStacked(byLevel);
            hideAll();
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(PanelStackingSessionTest, AmongPanelsOfOneLevelTheLastShownIsOnTop) {
    show({&picker, &guard});
    expectStacked({&picker, &guard});
    // A higher panel coming up leaves their order as it was.
    show({&card});
    expectStacked({&picker, &guard, &card});
    show({&picker});
    expectStacked({&guard, &picker, &card});
}

TEST_F(PanelStackingSessionTest, APanelShownAgainFloatsAboveOnEveryWorkspace) {
    // The window manager drops both states when it lets a window go. Shown
    // again at once, as by a shortcut pressed twice, the panel is mapped
    // before the window manager handles its hiding, which then drops the
    // states written for the new showing too.
    for (const bool atOnce : {true, false}) {
        for (FloatingPanel* panel : {&card, &menu}) {
            SCOPED_TRACE(panel->windowTitle().toStdString() + (atOnce ? " shown again at once" : " shown again"));
            show({panel});
            ASSERT_TRUE(test::windowManagerHandled());
            ASSERT_TRUE(floatsEverywhere(*panel));
            panel->hide();
            if (!atOnce) {
                ASSERT_TRUE(waitUntil([&] { return withdrawn(*panel); }));
            }
            show({panel});
            ASSERT_TRUE(test::windowManagerHandled());
            EXPECT_TRUE(floatsEverywhere(*panel));
            hideAll();
        }
    }
}

} // namespace
} // namespace mulvo
