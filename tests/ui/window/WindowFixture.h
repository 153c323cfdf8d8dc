#pragma once
#include <memory>

#include <QTest>
#include <QWindow>

#include "app/AppModelFixture.h"
#include "app/Paster.h"
#include "support/FakeColorScheme.h"
#include "support/FindWidget.h"
#include "support/SettingsFakes.h"
#include "support/WindowParts.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/Tween.h"
#include "ui/window/RootView.h"
#include "watch/Helper.h"

namespace mulvo::test {

// The main window's root over a model of fakes, shown offscreen at the
// window's first size.
class WindowTest : public AppModelTest {
protected:
    static void SetUpTestSuite() { useStagedKitResources(); }
    void SetUp() override {
        // A home of its own: pages read the shells' files there.
        app = &build({{"HOME", (folder.path() / "home").string()}});
        root =
            std::make_unique<window::RootView>(windowParts(*app), scheme, thumbnails, settingsFakes.services(), helper);
        root->resize(1100, 760);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    }
    void TearDown() override { root.reset(); }

    // Moves every fade to its end.
    void settle() {
        kit::finishTweens(*root);
        // A page made just now lays out over a few rounds of posted layout
        // requests; a grab does not wait for them as a paint would.
        for (int round = 0; round < 4; ++round) QCoreApplication::processEvents();
    }
    // A click through the window, which Qt hands to the widget under `at`.
    void click(QPoint at) {
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, at);
        settle();
    }
    QImage picture() { return root->grab().toImage(); }

    AppModel* app = nullptr;
    FakeColorScheme scheme;
    kit::Thumbnails thumbnails;
    SettingsFakes settingsFakes{clock};
    Helper helper; // never started
    std::unique_ptr<window::RootView> root;
};

} // namespace mulvo::test
