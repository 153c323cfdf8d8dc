#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Paster.h"
#include "../Widgets.h"
#include "support/DesktopSupport.h"
#include "support/FakePasteSynthesis.h"
#include "support/X11Model.h"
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
class TryStepX11Test : public X11ModelTest {
protected:
    void SetUp() override {
        model.preferences().setClearAfter(1);
        model.watcher().start();
        model.ui().setShowWelcome(true);
        model.ui().setWelcomeStep(3);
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

    FakePasteSynthesis synthesis;
    Paster paster{synthesis};
    QWidget host;
    settings::WelcomeView view{model, paster, &host};
};

TEST_F(TryStepX11Test, TheCopiedKeyIsHushedLikeAnyOtherAndWiped) {
    const QString hushed = "GitHub token hushed. That's all there is to it.";
    const std::string first = copyKey("Copy it");
    EXPECT_EQ(first.size(), 40U);
    EXPECT_TRUE(first.starts_with("ghp_")) << first;
    EXPECT_TRUE(waitUntil([&] { return label() == hushed; })) << "the watcher took it for a foreign copy";
    const std::string types = pasteOutside("TARGETS");
    EXPECT_NE(types.find(Marker::concealed), std::string::npos) << types;

    EXPECT_TRUE(waitUntil([&] { return !label(); })) << "the wipe takes the label with it";
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "");
    EXPECT_NE(pill("Copied"), nullptr);

    const std::string second = copyKey("Copied");
    EXPECT_EQ(second.size(), 40U);
    EXPECT_NE(second, first);
    EXPECT_TRUE(waitUntil([&] { return label() == hushed; }));
}

} // namespace
} // namespace mulvo::test
