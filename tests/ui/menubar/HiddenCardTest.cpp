#include "ui/menubar/HiddenCard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "CardFixture.h"
#include "ui/menubar/FloatingPanel.h"
#include "watch/Preferences.h"

namespace mulvo::test {
namespace {

class HiddenCardTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        card_ = std::make_unique<HiddenCard>(cardServices(), scheme);
        QObject::connect(&app->watcher(), &Watcher::noticePublished, card_.get(),
                         [this](const HiddenNotice& notice) { card_->show(notice); });
    }
    bool up() const { return card_->window() && card_->window()->isVisible(); }
    HiddenCardView& view() const { return *card_->window()->findChild<HiddenCardView*>(); }

    std::unique_ptr<HiddenCard> card_;
    HiddenCard& card() const { return *card_; }
};

TEST_F(HiddenCardTest, HidesOnItsOwnScheduleAndStaysWhileThePointerRests) {
    enum class Op { notice, enter, leave, cardOff, up, down };
    struct Case {
        const char* name;
        std::vector<std::pair<double, Op>> script; // at seconds from the start
    };
    const Case cases[] = {
        {"hides 7 s after a show", {{0, Op::notice}, {6.9, Op::up}, {7, Op::down}}},
        {"two notices 2 s apart", {{0, Op::notice}, {2, Op::notice}, {8.9, Op::up}, {9, Op::down}}},
        {"hover cancels, leaving hides 3 s later",
         {{0, Op::notice}, {1, Op::enter}, {30, Op::up}, {30, Op::leave}, {32.9, Op::up}, {33, Op::down}}},
        {"a notice while the pointer rests",
         {{0, Op::notice}, {1, Op::enter}, {5, Op::notice}, {11.9, Op::up}, {12, Op::down}}},
        {"the setting off leaves a shown card to its own hide",
         {{0, Op::notice}, {3, Op::cardOff}, {5, Op::notice}, {6.9, Op::up}, {7, Op::down}, {20, Op::down}}},
    };
    Clip clip;
    clip.id = Uuid::random();
    clip.secretKind = "GitHub token";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->preferences().setShowCard(true);
        card().hide();
        clock.advance(Seconds(60));
        ASSERT_FALSE(up());
        double now = 0;
        for (const auto& [at, op] : c.script) {
            clock.advance(Seconds(at - now));
            now = at;
            switch (op) {
            case Op::notice: app->watcher().preview(clip, 60); break;
            case Op::enter: Q_EMIT view().hoverChanged(true); break;
            case Op::leave: Q_EMIT view().hoverChanged(false); break;
            case Op::cardOff: app->preferences().setShowCard(false); break;
            case Op::up: EXPECT_TRUE(up()) << "at " << at; break;
            case Op::down: EXPECT_FALSE(up()) << "at " << at; break;
            }
        }
    }
}

TEST_F(HiddenCardTest, WithTheSettingOffNoCardIsMade) {
    app->preferences().setShowCard(false);
    copySecret();
    EXPECT_EQ(card().window(), nullptr);
    card().hide();
    EXPECT_EQ(card().window(), nullptr);
}

TEST_F(HiddenCardTest, SitsInTheTopRightCornerOfTheScreenAndHidesOnClose) {
    EXPECT_EQ(HiddenCard::corner(QRect(100, 30, 1280, 800)), QPoint(100 + 1280 - 350 - 14, 40));
    // Narrower than the card: its left side, with the kind, stays on screen.
    EXPECT_EQ(HiddenCard::corner(QRect(100, 30, 320, 480)), QPoint(108, 40));
    copySecret();
    ASSERT_TRUE(up());
    EXPECT_EQ(card().window()->size(), QSize(350, 168));
    EXPECT_EQ(card().window()->pos(), HiddenCard::corner(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_EQ(card().window()->windowTitle(), "Mulvo corner card");
    EXPECT_TRUE(card().window()->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Wiped while up: shorter, from the same corner, with nothing under the text.
    const QPoint corner = card().window()->pos();
    app->watcher().clearNow();
    EXPECT_LT(card().window()->height(), 168);
    EXPECT_EQ(card().window()->size(), view().size());
    EXPECT_EQ(card().window()->pos(), corner);
    copySecret();
    EXPECT_EQ(card().window()->size(), QSize(350, 168));

    Q_EMIT view().closeRequested();
    EXPECT_FALSE(up());
    card().hide(); // already down: nothing
    EXPECT_FALSE(up());
    // The hide still pending runs on a hidden card.
    clock.advance(Seconds(10));
    EXPECT_FALSE(up());
}

TEST_F(HiddenCardTest, AHidePendingWhenTheCardGoesDoesNothing) {
    auto doomed = std::make_unique<HiddenCard>(cardServices(), scheme);
    doomed->show(HiddenNotice{});
    ASSERT_TRUE(doomed->window()->isVisible());
    doomed.reset();
    clock.advance(Seconds(10));
    SUCCEED();
}

} // namespace
} // namespace mulvo::test
