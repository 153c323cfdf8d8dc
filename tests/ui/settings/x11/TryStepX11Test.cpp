#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "app/AppModel.h"
#include "app/Paster.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "../Widgets.h"
#include "support/DesktopSupport.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteSynthesis.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "support/X11AppServices.h"
#include "ui/kit/PillButton.h"
#include "ui/settings/WelcomeParts.h"
#include "ui/settings/WelcomeView.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

using namespace std::chrono_literals;

// The onboarding's last step over the real clipboard of the test's X server
// and a started watcher with the shipped rules, wiping after a second.
class TryStepX11Test : public testing::Test {
protected:
    void SetUp() override {
        app.preferences().setClearAfter(1);
        app.watcher().start();
        app.ui().setShowWelcome(true);
        app.ui().setWelcomeStep(3);
        host.resize(1100, 760);
        view.setGeometry(host.rect());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    kit::PillButton* pill(const QString& text) {
        for (auto* button : all<kit::PillButton>(view))
            if (button->text() == text && button->isVisibleTo(&view)) return button;
        return nullptr;
    }
    std::optional<QString> label() {
        for (const auto* ticked : all<settings::Ticked>(view))
            if (ticked->isVisibleTo(&view)) return ticked->text();
        return std::nullopt;
    }
    std::string copyKey(const QString& button) {
        kit::PillButton* pressed = pill(button);
        if (!pressed) return "(no button " + button.toStdString() + ")";
        pressed->click();
        return pasteOutside("UTF8_STRING");
    }

    TempFolder home;
    ScopedEnv homeEnv{"HOME", home.path().string()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", (home.path() / "data").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (home.path() / "config").string()};
    X11AppServices x11;
    AppModel app{x11.services(),
                 AppModel::Places{MULVO_SOURCE_DIR "/resources", home.path() / "bin" / "mulvo-check",
                                  home.path() / "data" / "Mulvo"},
                 AppModel::Environment{{"HOME", home.path().string()}, {"TMPDIR", home.path().string()}}};
    FakePasteSynthesis synthesis;
    Paster paster{synthesis};
    QWidget host;
    settings::WelcomeView view{app, paster, &host};
};

TEST_F(TryStepX11Test, TheCopiedKeyIsHushedLikeAnyOtherAndWiped) {
    const QString hushed = "GitHub token hushed. That's all there is to it.";
    const std::string first = copyKey("Copy it");
    EXPECT_EQ(first.size(), 40U);
    EXPECT_TRUE(first.starts_with("ghp_")) << first;
    EXPECT_TRUE(waitUntil([&] { return label() == hushed; }, 2s)) << "the watcher took it for a foreign copy";
    const std::string types = pasteOutside("TARGETS");
    EXPECT_NE(types.find(Marker::concealed), std::string::npos) << types;

    EXPECT_TRUE(waitUntil([&] { return !label(); }, 3s)) << "the wipe takes the label with it";
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "");
    EXPECT_NE(pill("Copied"), nullptr);

    const std::string second = copyKey("Copied");
    EXPECT_EQ(second.size(), 40U);
    EXPECT_NE(second, first);
    EXPECT_TRUE(waitUntil([&] { return label() == hushed; }, 2s));
}

} // namespace
} // namespace mulvo::test
