#include "ui/menubar/KeyPanel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/FakePointerWatch.h"

namespace mulvo::test {
namespace {

// Off any X server no press falls inside the panel and no grab is granted:
// what is left is when the panel listens and when it resigns.
TEST(KeyPanelTest, ListensForPressesOnlyWhileItWantsTheKeys) {
    FakePointerWatch pointer;
    KeyPanel panel(pointer, "Mulvo test panel", QSize(420, 196));
    QSignalSpy resigned(&panel, &KeyPanel::resignedKey);
    EXPECT_FALSE(pointer.listened());
    panel.takeKeys(); // hidden: nothing to take them for
    EXPECT_FALSE(pointer.listened());

    panel.present();
    EXPECT_TRUE(pointer.listened());
    EXPECT_EQ(panel.windowTitle(), "Mulvo test panel");
    for (const int button : {2, 4, 5}) // the middle button and the wheel
        pointer.press({10, 10, button});
    EXPECT_EQ(resigned.size(), 0);
    pointer.press({10, 10, 3});
    EXPECT_EQ(resigned.size(), 1);
    EXPECT_FALSE(pointer.listened());
    EXPECT_TRUE(panel.isVisible());

    panel.takeKeys();
    panel.releaseKeys(); // handed over: no resignation
    EXPECT_FALSE(pointer.listened());
    EXPECT_EQ(resigned.size(), 1);
    panel.takeKeys();
    panel.hide();
    EXPECT_EQ(resigned.size(), 2);
    EXPECT_FALSE(pointer.listened());
}

} // namespace
} // namespace mulvo::test
