#include "ui/window/HistoryPage.h"
#include "ui/window/RootView.h"

#include <filesystem>

#include <QScrollArea>
#include <QScrollBar>

#include "WindowFixture.h"
#include "shellguard/ShellHooks.h"
#include "store/ClipLog.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitRoot.h"
#include "ui/scaffold/ModalBackdrop.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/settings/AcknowledgementsSheet.h"
#include "ui/settings/CreditRow.h"
#include "ui/settings/WelcomeView.h"
#include "ui/window/Pages.h"
#include "ui/window/Sidebar.h"
#include "ui/window/ToastBar.h"
#include "watch/Watcher.h"
#include "support/ReviewPictures.h"

namespace mulvo::test {
namespace {

class RootViewTest : public WindowTest {
protected:
    window::ToastBar& toast() { return *root->toastBar(); }
    QPoint toastCentre() { return toast().geometry().center(); }
    void say(const std::string& text) {
        app->ui().say(text);
        settle();
    }
    void openCredits() {
        app->ui().setShowCredits(true);
        settle();
        ASSERT_TRUE(root->credits()->isVisible());
    }
};

TEST_F(RootViewTest, ThePaletteFollowsTheChoiceAndTheDesktop) {
    const QPoint page(800, 400);
    app->ui().setAppearance(Appearance::night);
    EXPECT_EQ(kit::theme(root.get()), Theme::night) << "night while the desktop is light";
    EXPECT_LT(root->palette().color(QPalette::Window).lightness(), 128);
    EXPECT_EQ(picture().pixel(page), Theme::night.bg().rgb());

    app->ui().setAppearance(Appearance::system);
    EXPECT_EQ(picture().pixel(page), Theme::day.bg().rgb());
    scheme.set(Brightness::dark);
    EXPECT_EQ(picture().pixel(page), Theme::night.bg().rgb()) << "the desktop's change shows at once";
    EXPECT_EQ(picture().pixel(10, 400), Theme::night.side().rgb());
    EXPECT_EQ(picture().pixel(window::Sidebar::width, 400), Theme::night.line().rgb());
}

TEST_F(RootViewTest, TheToastIsDrawnAboveEveryLayerAndTakesNoClick) {
    const struct {
        const char* layer;
        void (UIState::*open)(bool);
    } layers[] = {{"onboarding", &UIState::setShowWelcome}, {"credits", &UIState::setShowCredits}};
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.layer);
        (app->ui().*layer.open)(true);
        say("Copied");
        ASSERT_TRUE(toast().isVisible());
        const QRect at = toast().geometry();
        EXPECT_EQ(picture().pixel(at.left() + at.height() / 2, at.top() + 2), Theme::day.ink().rgb());
        EXPECT_NE(root->childAt(at.center()), &toast());
        (app->ui().*layer.open)(false);
        settle();
    }
    openCredits();
    click(toastCentre());
    EXPECT_FALSE(app->ui().showCredits()) << "the press reached the backdrop below the toast";
}

TEST_F(RootViewTest, TheToastIsCentredAsWideAsItsTextAndReplacedByTheNext) {
    EXPECT_FALSE(toast().isVisible());
    say("Saved");
    const int shortWidth = toast().width();
    EXPECT_EQ(toast().text(), "Saved");
    EXPECT_EQ(toast().geometry().bottom() + 1, root->height() - window::ToastBar::above);
    say("Removed 3 commands from your shell history");
    EXPECT_EQ(toast().text(), "Removed 3 commands from your shell history");
    EXPECT_GT(toast().width(), shortWidth);
    EXPECT_LE(std::abs(toast().geometry().center().x() * 2 + 1 - root->width()), 2);
    root->resize(1300, 800);
    EXPECT_LE(std::abs(toast().geometry().center().x() * 2 + 1 - root->width()), 2);
    EXPECT_EQ(toast().geometry().bottom() + 1, root->height() - window::ToastBar::above);

    clock.advance(UIState::toastTime);
    settle();
    EXPECT_FALSE(toast().isVisible());
}

TEST_F(RootViewTest, TheCreditsCloseAlikeByTheBackdropAndByTheirButton) {
    const auto viaBackdrop = [&] { click({20, 20}); };
    const auto viaClose = [&] {
        auto* close = find<kit::IconButton>(*root->credits());
        ASSERT_NE(close, nullptr);
        click(close->mapTo(root.get(), close->rect().center()));
    };
    for (const auto& close : {std::function<void()>(viaBackdrop), std::function<void()>(viaClose)}) {
        openCredits();
        EXPECT_NE(root->childAt(20, 20), nullptr);
        close();
        settle();
        EXPECT_FALSE(app->ui().showCredits());
        EXPECT_FALSE(root->credits()->isVisible());
    }
    openCredits();
    const QRect card = root->credits()->card()->geometry();
    click(card.center());
    EXPECT_TRUE(app->ui().showCredits()) << "a press on the sheet keeps it";
    EXPECT_EQ(card.center(), root->rect().center());
}

TEST_F(RootViewTest, TheCreditsOpenAsNewEachTime) {
    openCredits();
    auto* sheet = dynamic_cast<settings::AcknowledgementsSheet*>(root->credits()->card());
    ASSERT_NE(sheet, nullptr);
    const QRect closed = sheet->geometry();
    sheet->rows().at(1)->button()->click();
    settle();
    QScrollBar* list = sheet->list()->verticalScrollBar();
    ASSERT_GT(list->maximum(), 0);
    list->setValue(list->maximum());
    ASSERT_NE(sheet->geometry(), closed);
    app->ui().setShowCredits(false);
    settle();

    app->ui().setShowCredits(true);
    EXPECT_EQ(sheet->geometry(), closed) << "the fade starts from the closed sheet";
    settle();
    EXPECT_FALSE(sheet->open());
    for (const settings::CreditRow* row : sheet->rows()) {
        EXPECT_FALSE(row->isOpen());
        EXPECT_FALSE(row->panel()->isVisible());
    }
    EXPECT_EQ(list->value(), 0);
    EXPECT_EQ(sheet->geometry(), closed);
}

TEST_F(RootViewTest, TheOnboardingComesAndGoesOverThePage) {
    EXPECT_FALSE(root->welcome()->isVisible());
    app->ui().setShowWelcome(true);
    settle();
    EXPECT_TRUE(root->welcome()->isVisible());
    EXPECT_EQ(root->welcome()->geometry(), root->rect());
    EXPECT_FALSE(root->sidebar()->isEnabled()) << "Tab stays within the onboarding";
    app->ui().setShowWelcome(false);
    settle();
    EXPECT_FALSE(root->welcome()->isVisible());
    EXPECT_TRUE(root->sidebar()->isEnabled());
}

// Today's copies: plain ones, hushed ones, one an app may have kept.
void fillToday(AppModel& app, Date now) {
    const auto add = [&](Clip clip, double minutesAgo) {
        clip.id = Uuid::random();
        clip.date = now - std::chrono::duration<double>(minutesAgo * 60);
        app.log().add(std::move(clip));
    };
    for (int i = 0; i < 8; ++i) {
        Clip plain;
        plain.text = i % 2 ? "Meeting notes for Thursday, item " + std::to_string(i)
                           : "https://example.org/page/" + std::to_string(i);
        plain.kind = i % 2 ? ClipKind::text : ClipKind::link;
        plain.source = AppRef{"Notes", std::nullopt};
        add(plain, 50 - i);
    }
    Clip key;
    key.text = "ghp_" + std::string(36, 'k');
    key.secretKind = "GitHub token";
    key.masked = "ghp_••••kkkk";
    key.source = AppRef{"Terminal", std::nullopt};
    key.readers = {{AppRef{"Slack", std::nullopt}, now, false}, {AppRef{"Notes", std::nullopt}, now, true}};
    add(key, 20);
    Clip slack = key;
    slack.text = "xoxb-" + std::string(30, '7');
    slack.secretKind = "Slack token";
    slack.masked = "xoxb-••••7777";
    slack.readers = {{AppRef{"Dropbox", std::nullopt}, now, false}};
    add(slack, 10);
    app.watcher().changed();
}

TEST_F(RootViewTest, PicturesOfTheWindowInBothPalettes) {
    const auto drawn = [&](bool night) {
        app->ui().setAppearance(night ? Appearance::night : Appearance::day);
        settle();
        return picture();
    };
    app->ui().say("Copied");
    settle();
    picturedInBothPalettes("window", drawn);
    // The Terminals page with one hook on.
    app->shellHooks().install(Shell::zsh);
    app->ui().setPage(Page::shell);
    settle();
    picturedInBothPalettes("window-shell", drawn);
    // The pages, empty and then with today's copies.
    for (const bool filled : {false, true}) {
        if (filled) fillToday(*app, std::chrono::time_point_cast<Date::duration>(clock.now()));
        for (const Page page : {Page::today, Page::leaks, Page::history}) {
            app->ui().setPage(page);
            picturedInBothPalettes("window-" + std::string(info(page).id) + (filled ? "" : "-empty"), drawn);
        }
    }
    // The Clipboard page asking before it forgets.
    auto* history = dynamic_cast<window::HistoryPage*>(root->findChild<QWidget*>(QStringLiteral("history")));
    ASSERT_NE(history, nullptr);
    history->setConfirmClear(true);
    picturedInBothPalettes("window-history-forget", drawn);
}

} // namespace
} // namespace mulvo::test
