#include "ui/menubar/HiddenCardView.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "CardFixture.h"
#include "store/ClipLog.h"
#include "ui/kit/ProgressLine.h"
#include "ui/kit/Tween.h"
#include "ui/menubar/CardTexts.h"
#include "watch/Preferences.h"

namespace mulvo::test {
namespace {

constexpr char lookAway[] = "Other clipboard apps were asked to look away.";

TEST(CardTextsTest, SayWhatWasHushedAndCountDownToTheWipe) {
    const WallTime now{std::chrono::seconds(1'700'000'000)};
    const auto in = [&](double seconds) { return Date(now) + Seconds(seconds); };
    HiddenNotice github{Uuid::random(), "GitHub token", "Terminal", in(61)};
    struct Case {
        const char* name;
        std::optional<HiddenNotice> notice;
        std::int64_t clearAfter;
        CardTexts texts;
    };
    const auto withWipe = [&](double left) {
        HiddenNotice notice = github;
        notice.clearsAt = in(left);
        return notice;
    };
    const auto gone = [](const char* time) { return QString(lookAway) + " Gone from the clipboard in " + time + "."; };
    HiddenNotice sourceless = withWipe(30);
    sourceless.source.reset();
    HiddenNotice never = github;
    never.clearsAt.reset();
    HiddenNotice unchanged = withWipe(30);
    unchanged.clipboardUnchanged = true;
    HiddenNotice putBack = withWipe(30);
    putBack.putBack = true;
    const Case cases[] = {
        {"61 s left",
         withWipe(61),
         120,
         {"GitHub token hushed", "You copied it in Terminal", gone("1:01"), 61 / 120.0}},
        {"59.5 s left",
         withWipe(59.5),
         60,
         {"GitHub token hushed", "You copied it in Terminal", gone("1:00"), 59.5 / 60}},
        {"59.4 s left",
         withWipe(59.4),
         60,
         {"GitHub token hushed", "You copied it in Terminal", gone("0:59"), 59.4 / 60}},
        {"5 min after Stay 5 min, wiping at 60 s",
         withWipe(300),
         60,
         {"GitHub token hushed", "You copied it in Terminal", gone("5:00"), 1.0}},
        {"a past wipe", withWipe(-3), 60, {"GitHub token hushed", "You copied it in Terminal", gone("0:00"), 0.0}},
        {"no source", sourceless, 60, {"GitHub token hushed", std::nullopt, gone("0:30"), 0.5}},
        {"no wipe time",
         never,
         0,
         {"GitHub token hushed", "You copied it in Terminal",
          QString(lookAway) + " It stays put until you copy something else.", std::nullopt}},
        {"the clipboard refused the change",
         unchanged,
         60,
         {"GitHub token found", "You copied it in Terminal",
          "The clipboard couldn't be changed: another app holds it. The secret is still there.", std::nullopt}},
        {"put back from the history",
         putBack,
         60,
         {"GitHub token hushed", "Put back from your history", gone("0:30"), 0.5}},
        {"no notice", std::nullopt, 60, {"Secret hushed", std::nullopt, "Wiped from the clipboard.", std::nullopt}},
        {"wiped after a GitHub token's notice",
         std::nullopt,
         60,
         {"GitHub token hushed", std::nullopt, "Wiped from the clipboard.", std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool afterGitHub = std::string_view(c.name).starts_with("wiped after");
        const CardTexts texts = CardTexts::at(c.notice, now, c.clearAfter, afterGitHub ? "GitHub token" : "Secret");
        EXPECT_EQ(texts.title, c.texts.title);
        EXPECT_EQ(texts.source, c.texts.source);
        EXPECT_EQ(texts.countdown, c.texts.countdown);
        ASSERT_EQ(texts.remaining.has_value(), c.texts.remaining.has_value());
        if (texts.remaining) {
            EXPECT_NEAR(*texts.remaining, *c.texts.remaining, 1e-9);
        }
    }
}

class HiddenCardViewTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        root = std::make_unique<HiddenCardRoot>(cardServices(), scheme);
        root->show();
    }
    HiddenCardView& view() const { return root->view(); }
    QStringList buttons() const {
        QStringList labels;
        for (const auto* button : view().findChildren<QAbstractButton*>())
            if (!button->text().isEmpty()) labels << button->text();
        return labels;
    }
    QAbstractButton* button(const QString& label) const {
        for (auto* found : view().findChildren<QAbstractButton*>())
            if (found->text() == label) return found;
        return nullptr;
    }
    QString text(const char* name) const {
        const QWidget* found = view().findChild<QWidget*>(name);
        if (!found || !found->isVisibleTo(&view())) return "(none)";
        if (const auto* label = qobject_cast<const QLabel*>(found)) return label->text();
        return found->accessibleName();
    }
    // The kit's controls carry no meta-object of their own: found by name.
    const kit::ProgressLine& line() const {
        return dynamic_cast<const kit::ProgressLine&>(*view().findChild<QWidget*>("line"));
    }
    bool lineShown() const { return line().isVisibleTo(&view()); }
    // The card after its secret was wiped: the kind, the wipe, the close
    // button alone, and no band of empty card under the text.
    void expectWiped(const QString& title) {
        EXPECT_EQ(text("title"), title);
        EXPECT_EQ(text("source"), "(none)");
        EXPECT_EQ(text("countdown"), "Wiped from the clipboard.");
        EXPECT_FALSE(lineShown());
        EXPECT_EQ(buttons(), QStringList());
        const QList<QAbstractButton*> all = view().findChildren<QAbstractButton*>();
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all.front()->accessibleName(), "Close");
        root->adjustSize();
        const QWidget& countdown = *view().findChild<QWidget*>("countdown");
        EXPECT_EQ(view().width(), HiddenCardView::cardSize.width());
        EXPECT_EQ(view().height(), countdown.geometry().bottom() + 1 + 15);
    }

    std::unique_ptr<HiddenCardRoot> root;
};

TEST_F(HiddenCardViewTest, MixedClipsOfferACleanCopyWhileTheSettingIsOn) {
    EXPECT_EQ(buttons(), QStringList());
    copySecret("ls -la && export GITHUB_TOKEN=");
    ASSERT_TRUE(app->log().find(app->watcher().hidden()->clipID)->mixed);
    EXPECT_EQ(buttons(), (QStringList{"Copy without keys", "Stay 5 min", "Wipe now"}));
    app->preferences().setOfferCleanCopy(false);
    EXPECT_EQ(buttons(), (QStringList{"Stay 5 min", "Wipe now"}));
    app->preferences().setOfferCleanCopy(true);
    EXPECT_EQ(buttons(), (QStringList{"Copy without keys", "Stay 5 min", "Wipe now"}));

    // Gone from the history: nothing to copy clean.
    app->log().remove(app->watcher().hidden()->clipID);
    app->watcher().changed();
    EXPECT_EQ(buttons(), (QStringList{"Stay 5 min", "Wipe now"}));
}

TEST_F(HiddenCardViewTest, FollowsTheNoticeAndCountsDownEachSecond) {
    workspace.bringForward("Terminal", "org.example.Terminal");
    copySecret("");
    EXPECT_EQ(text("title"), "GitHub token hushed");
    EXPECT_EQ(text("source"), "You copied it in Terminal");
    EXPECT_EQ(text("countdown"), QString(lookAway) + " Gone from the clipboard in 1:00.");
    EXPECT_TRUE(lineShown());
    clock.advance(Seconds(1.2));
    EXPECT_TRUE(text("countdown").endsWith("in 0:59.")) << text("countdown").toStdString();
    EXPECT_NEAR(line().value(), 58.9 / 60, 0.01);

    bool closed = false;
    QObject::connect(&view(), &HiddenCardView::closeRequested, [&] { closed = true; });
    ASSERT_NE(button("Wipe now"), nullptr);
    button("Wipe now")->click();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(board.items().empty());
    expectWiped("GitHub token hushed");
}

// After a paste-once wipe the card is still up: it names what was wiped and
// offers nothing that would act on a secret no longer there.
TEST_F(HiddenCardViewTest, AWipeLeavesAShortCardWithoutButtons) {
    app->preferences().setPasteOnce(true);
    workspace.bringForward("Terminal", "org.example.Terminal");
    copySecret("ls && export GITHUB_TOKEN=");
    EXPECT_EQ(buttons(), (QStringList{"Copy without keys", "Stay 5 min", "Wipe now"}));
    std::vector<QSize> sizes;
    QObject::connect(&view(), &HiddenCardView::sizeChanged, [&](QSize size) { sizes.push_back(size); });
    app->watcher().pasted();
    clock.advance(Seconds(1));
    ASSERT_FALSE(app->watcher().hidden());
    expectWiped("GitHub token hushed");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes.back(), view().size());
    savePictures("MULVO_CARD_PICTURES", view(), *root, scheme, "card-wiped");

    // A new secret brings the whole card back.
    copySecret("");
    EXPECT_EQ(view().size(), HiddenCardView::cardSize);
    EXPECT_EQ(sizes.back(), HiddenCardView::cardSize);
    EXPECT_EQ(buttons(), (QStringList{"Stay 5 min", "Wipe now"}));
}

TEST_F(HiddenCardViewTest, StayFiveMinutesGivesANeverWipedSecretAFullLine) {
    app->preferences().setClearAfter(0);
    copySecret();
    EXPECT_EQ(text("countdown"), QString(lookAway) + " It stays put until you copy something else.");
    EXPECT_FALSE(lineShown());
    button("Stay 5 min")->click();
    clock.advance(HiddenCardView::tickInterval);
    EXPECT_TRUE(text("countdown").endsWith("in 4:59.")) << text("countdown").toStdString();
    ASSERT_TRUE(lineShown());
    kit::finishTweens(*root);
    EXPECT_NEAR(line().value(), 1.0, 1e-9);
}

TEST_F(HiddenCardViewTest, LongNamesStayOnOneLineAndTheCountdownWraps) {
    workspace.bringForward(std::string(20, 'W') + " Terminal With A Very Long Name Indeed", "org.example.Long");
    copySecret();
    root->adjustSize();
    const QWidget& source = *view().findChild<QWidget*>("source");
    const QWidget& countdown = *view().findChild<QWidget*>("countdown");
    EXPECT_EQ(view().size(), QSize(350, 168));
    EXPECT_EQ(source.height(), source.fontMetrics().height());
    EXPECT_LE(source.geometry().right(), view().width());
    EXPECT_GE(countdown.height(), 2 * countdown.fontMetrics().height());
}

TEST_F(HiddenCardViewTest, DrawsTheRoundedCardInEitherPalette) {
    copySecret("ls && export GITHUB_TOKEN=");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        scheme.set(brightness);
        const Theme t = app->ui().theme(brightness);
        kit::finishTweens(*root);
        QImage picture(view().size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        view().render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        if (const char* pictures = std::getenv("MULVO_CARD_PICTURES"))
            picture.save(QString(pictures) + (brightness == Brightness::dark ? "/card-night.png" : "/card-day.png"));
        EXPECT_EQ(picture.pixelColor(200, 60).rgb(), t.bg().rgb());
        EXPECT_EQ(picture.pixelColor(175, 0).rgb(), t.line2().rgb());
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    }
}

} // namespace
} // namespace mulvo::test
