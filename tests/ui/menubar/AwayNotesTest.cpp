#include "ui/menubar/AwayNotes.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "CardFixture.h"
#include "app/UIState.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/Tween.h"
#include "ui/menubar/FloatingPanel.h"
#include "ui/menubar/HiddenCard.h"
#include "ui/menubar/MenuPanel.h"
#include "watch/Preferences.h"

namespace mulvo::test {
namespace {

constexpr char noAgent[] = "No password dialog is running on this desktop: start your desktop's polkit agent.";

// The main window is hidden: what the tray's panel, the picker and the
// password gate say must reach the user some other way.
class AwayNotesTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        card = std::make_unique<HiddenCard>(cardServices(), scheme);
        QObject::connect(&app->watcher(), &Watcher::noticePublished, card.get(),
                         [this](const HiddenNotice& notice) { card->show(notice); });
        notes = std::make_unique<AwayNotes>(app->ui(), notifier, scheme, clock, card.get());
        panel = std::make_unique<MenuPanelRoot>(app->clipParts(), scheme, MenuPanel::Actions{{}, {}, [] {}});
        panel->show();
        app->ui().setWindowShown(false);
    }
    MenuRow* row(const QString& title) const {
        for (auto* each : panel->panel().findChildren<MenuRow*>())
            if (each->text() == title) return each;
        return nullptr;
    }
    bool noteUp() const { return notes->window() && notes->window()->isVisible(); }

    std::unique_ptr<HiddenCard> card;
    std::unique_ptr<AwayNotes> notes;
    std::unique_ptr<MenuPanelRoot> panel;
};

TEST_F(AwayNotesTest, ACopyFromThePanelAndAPasswordThatCannotBeAskedForGoToTheDesktop) {
    board.copy({{std::string(PasteboardType::plainText), "plain words"}});
    clock.advance(Seconds(0.1));
    copySecret("");
    board.copy({{std::string(PasteboardType::plainText), "newer words"}});
    clock.advance(HiddenCard::shownFor); // the secret's card has gone
    ASSERT_FALSE(card->window()->showing());

    ASSERT_NE(row("plain words"), nullptr);
    row("plain words")->click();
    EXPECT_EQ(notifier.shown, std::vector<std::string>{"Copied"});
    EXPECT_EQ(app->ui().toast(), std::nullopt);

    // No password agent: the copy of the secret cannot be asked for.
    ASSERT_TRUE(app->preferences().askToShow());
    const auto secret = std::ranges::find_if(app->log().clips(), [](const Clip& clip) { return clip.isSecret(); });
    const QString secretTitle = QString::fromStdString(secret->title());
    row(secretTitle)->click();
    ASSERT_EQ(auth.pending(), 1u);
    auth.answer(OwnerAuthAnswer::Outcome::noAgent, "no agent");
    EXPECT_EQ(notifier.shown.back(), noAgent);

    // A secret put back shows on the corner card, which is enough.
    const std::size_t said = notifier.shown.size();
    row(secretTitle)->click();
    ASSERT_EQ(auth.pending(), 1u);
    auth.answer(OwnerAuthAnswer::Outcome::passed);
    EXPECT_TRUE(card->window() && card->window()->isVisible());
    EXPECT_EQ(notifier.shown.size(), said);
    // With the card turned off it is said.
    clock.advance(HiddenCard::shownFor);
    app->preferences().setShowCard(false);
    row(secretTitle)->click();
    EXPECT_EQ(notifier.shown.back(), "Copied. Mulvo wipes it in 60 s.");
    EXPECT_FALSE(noteUp());

    // With the window on screen the toast says it, and nothing else.
    app->ui().setWindowShown(true);
    row("newer words")->click();
    EXPECT_EQ(app->ui().toast(), "Copied");
    EXPECT_EQ(notifier.shown.back(), "Copied. Mulvo wipes it in 60 s.");
}

// A notification sits in the card's corner and would cover it: while the
// card is up, the note under it says the message, and once the card has gone
// the desktop does again.
TEST_F(AwayNotesTest, WhileTheCardIsUpTheNoteUnderItSaysTheMessage) {
    copySecret();
    ASSERT_TRUE(card->window()->showing());
    app->ui().say("Copied");
    EXPECT_EQ(notifier.shown, std::vector<std::string>{});
    ASSERT_TRUE(noteUp());
    EXPECT_EQ(notes->view()->text(), "Copied");
    EXPECT_EQ(notes->window()->geometry().top(), card->window()->geometry().bottom() + 1 + AwayNotes::gap);

    clock.advance(HiddenCard::shownFor);
    ASSERT_FALSE(card->window()->showing());
    app->ui().say("Copied again");
    EXPECT_EQ(notifier.shown, std::vector<std::string>{"Copied again"});
}

TEST_F(AwayNotesTest, WithoutANotificationServiceANoteShowsInTheCornerUnderTheCard) {
    notifier.running = false;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    app->ui().say("Copied: paste with your terminal's paste");
    ASSERT_TRUE(noteUp());
    EXPECT_EQ(notes->view()->text(), "Copied: paste with your terminal's paste");
    EXPECT_EQ(notes->window()->windowTitle(), "Mulvo note");
    EXPECT_TRUE(notes->window()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(notes->window()->pos(), HiddenCard::corner(screen));
    EXPECT_EQ(notes->window()->size(), notes->view()->size());
    clock.advance(UIState::toastTime);
    EXPECT_FALSE(noteUp());

    // A long message wraps onto more lines, all of it inside the note.
    copySecret();
    ASSERT_TRUE(card->window()->isVisible());
    app->ui().say(noAgent, UIState::readingTime);
    ASSERT_TRUE(noteUp());
    const QRect cardFrame = card->window()->geometry();
    const QRect noteFrame = notes->window()->geometry();
    EXPECT_EQ(noteFrame.top(), cardFrame.bottom() + 1 + AwayNotes::gap);
    EXPECT_EQ(noteFrame.right(), cardFrame.right());
    const auto* text = notes->view()->findChild<kit::InkLabel*>("text");
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->height(), 2 * text->fontMetrics().height());
    EXPECT_LE(text->geometry().bottom(), notes->view()->height() - 13);
    EXPECT_LE(text->geometry().right(), notes->view()->width() - 15);
    clock.advance(UIState::toastTime);
    EXPECT_TRUE(noteUp()) << "a message that says what to do stays up to be read";

    savePictures("MULVO_CARD_PICTURES", *notes->view(), *notes->window(), scheme, "note");
    clock.advance(UIState::readingTime);
    EXPECT_FALSE(noteUp());
}

} // namespace
} // namespace mulvo::test
