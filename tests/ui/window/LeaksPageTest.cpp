#include <gtest/gtest.h>

#include "PageFixture.h"
#include "ui/kit/ChangeKeyButtons.h"
#include "ui/kit/Words.h"
#include "ui/window/LeakCard.h"
#include "ui/window/LeaksPage.h"

namespace mulvo::test {
namespace {

using window::LeakCard;
using window::LeaksPage;

const QString warning = QStringLiteral("Mulvo isn't listening for listeners right now.");
const QString quiet = QStringLiteral("All quiet.");

Clip::Reading reading(const char* app, Date when, bool ignored) { return {AppRef{app, std::nullopt}, when, ignored}; }
QString time(const Clip& clip) { return QString::fromStdString(kit::Words::time(clip.date)); }

class LeaksPageTest : public PageTest<LeaksPage> {
protected:
    explicit LeaksPageTest(AppModel::Environment environment = {}) : PageTest(std::move(environment)) {}

    Clip overheard(std::vector<Clip::Reading> readers, std::optional<std::string> masked = "ghp_••••Q9w") {
        Clip clip = secretClip("ghp_" + std::string(36, static_cast<char>('a' + serial_++)), std::move(masked));
        clip.readers = std::move(readers);
        return add(clip, 30);
    }
    bool showsChangeButtons() {
        for (auto* buttons : page().findChildren<QWidget*>())
            if (dynamic_cast<kit::ChangeKeyButtons*>(buttons) && buttons->isVisibleTo(&page())) return true;
        return false;
    }
    // The colours of the readers' dots, top to bottom.
    std::vector<QRgb> dots() {
        std::vector<QRgb> colours;
        QImage picture(page().size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        texts();
        page().render(&picture);
        for (auto* dot : page().findChildren<QWidget*>())
            if (dot->isVisibleTo(&page()) && dot->size() == QSize(7, 7))
                colours.push_back(picture.pixel(dot->mapTo(&page(), QPoint(3, 3))));
        return colours;
    }

private:
    int serial_ = 0;
};

TEST_F(LeaksPageTest, NothingReadGivesTheQuietPage) {
    add(secretClip("ghp_" + std::string(36, 'q')));
    Clip plain = plainClip("read but no secret");
    plain.readers = {reading("Slack", now(), true)};
    add(plain);
    const TextRecorder drawn = texts();
    EXPECT_TRUE(drawn.has(QStringLiteral("Nobody listened in.")));
    EXPECT_TRUE(drawn.has(quiet));
    EXPECT_TRUE(drawn.has(QStringLiteral("How Mulvo hears them").toUpper()) ||
                drawn.has(QStringLiteral("How Mulvo hears them")));
    EXPECT_TRUE(drawn.has(QStringLiteral("The system notes every app")));
    EXPECT_FALSE(drawn.has(QStringLiteral("Slack")));
}

// A secret hushed before the link service heard the readers, as right after
// the start: that nobody read it is not known.
TEST_F(LeaksPageTest, ASecretHushedBeforeTheReadersCouldBeHeardIsNotCalledQuiet) {
    const QString unknown = QStringLiteral("Not known yet whether anyone listened in.");
    const QString nobody = QStringLiteral("Nobody listened in.");
    const auto shows = [&](const QString& text) { return texts().has(text); };
    const auto copySecret = [&](char fill) {
        board.copy({{std::string(PasteboardType::plainText), "export GITHUB_TOKEN=ghp_" + std::string(36, fill)}});
        clock.advance(Seconds(0.1));
    };
    bool hearing = false;
    app.watcher().setHearing([&] { return hearing; });
    app.watcher().start();
    copySecret('u');
    ASSERT_TRUE(app.watcher().hidden());
    EXPECT_TRUE(shows(unknown));
    EXPECT_FALSE(shows(nobody));
    EXPECT_FALSE(shows(quiet));

    // Heard from then on: a later secret nobody read leaves the first one unknown.
    hearing = true;
    copySecret('v');
    EXPECT_TRUE(shows(unknown));
    app.log().removeAll(false);
    app.watcher().changed();
    copySecret('w');
    EXPECT_TRUE(shows(nobody));
    EXPECT_TRUE(shows(quiet));
}

// The title agrees with the card below it: an app did listen, and looked away.
TEST_F(LeaksPageTest, AReaderThatLookedAwayIsListedButNotCounted) {
    overheard({reading("Slack", now(), false)});
    const TextRecorder drawn = texts();
    EXPECT_TRUE(drawn.has(QStringLiteral("Nobody kept a copy.")));
    EXPECT_FALSE(drawn.has(QStringLiteral("Nobody listened in.")));
    EXPECT_FALSE(drawn.has(quiet));
    EXPECT_TRUE(drawn.has(QString::fromLatin1(LeakCard::lookedAway)));
    EXPECT_EQ(dots(), std::vector<QRgb>{Theme::day.good().rgb()});
    EXPECT_FALSE(showsChangeButtons());
}

TEST_F(LeaksPageTest, AReaderThatIgnoredTheMarkerCountsAndOffersTheKeyChange) {
    const Clip clip = overheard({reading("Slack", now(), false), reading("Notes", now(), true)});
    const TextRecorder drawn = texts();
    EXPECT_TRUE(drawn.has(QStringLiteral("1 secret was overheard.")));
    const auto* slack = drawn.find(QStringLiteral("Slack"));
    const auto* notes = drawn.find(QStringLiteral("Notes"));
    ASSERT_TRUE(slack && notes);
    EXPECT_LT(slack->at.y(), notes->at.y()) << "in the order they read";
    EXPECT_TRUE(drawn.has(QString::fromLatin1(LeakCard::keptIt)));
    EXPECT_EQ(dots(), (std::vector<QRgb>{Theme::day.good().rgb(), Theme::day.danger().rgb()}));
    EXPECT_TRUE(showsChangeButtons());
    EXPECT_TRUE(drawn.has(QStringLiteral("GitHub token")));
    EXPECT_TRUE(drawn.has(QStringLiteral("ghp_••••Q9w")));
    EXPECT_FALSE(drawn.has(QString::fromStdString(*clip.text)));
    EXPECT_TRUE(drawn.has(QStringLiteral("Copied today at ") + time(clip) + QStringLiteral(" from Terminal")))
        << drawn.all().toStdString();
}

TEST_F(LeaksPageTest, TheTitleCountsEveryFlaggedSecretAndDeleteDropsOne) {
    Clip bare = secretClip("ghp_" + std::string(36, 'x'), std::nullopt, std::nullopt);
    bare.readers = {reading("Notes", now(), false)};
    bare = add(bare, 24 * 60);
    for (int i = 0; i < 3; ++i) overheard({reading("Slack", now(), true)});
    TextRecorder drawn = texts();
    EXPECT_TRUE(drawn.has(QStringLiteral("3 secrets were overheard.")));
    EXPECT_TRUE(drawn.has(QStringLiteral("••••")));
    const auto* line = drawn.find(QStringLiteral("Copied yesterday at "));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, QStringLiteral("Copied yesterday at ") + time(bare)) << "no source, nothing after the time";

    const std::size_t before = app.log().clips().size();
    ASSERT_TRUE(click(QStringLiteral("Delete")));
    EXPECT_EQ(app.log().clips().size(), before - 1) << "the whole clip goes";
    EXPECT_TRUE(texts().has(QStringLiteral("2 secrets were overheard.")));
}

// A key put back from the history carries the put-back's time: the card says
// so, with the source of the copy it first was, and not that it was copied then.
TEST_F(LeaksPageTest, AKeyPutBackSaysSoWithTheSourceOfItsFirstCopy) {
    const struct {
        std::optional<std::string> source;
        QString after;
    } cases[] = {{"Mousepad", QStringLiteral(", first copied from Mousepad")}, {std::nullopt, QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.value_or("no source"));
        Clip put = secretClip("ghp_" + std::string(36, 'p'), "ghp_••••Q9w", c.source);
        put.readers = {reading("xclip", now(), false)};
        put.putBack = true;
        put = add(put, 5);
        const TextRecorder drawn = texts();
        const auto* line = drawn.find(QStringLiteral("Put back from your history today at "));
        ASSERT_TRUE(line) << drawn.all().toStdString();
        EXPECT_EQ(line->text, QStringLiteral("Put back from your history today at ") + time(put) + c.after);
        EXPECT_FALSE(drawn.has(QStringLiteral("Copied ")));
    }
}

TEST_F(LeaksPageTest, TheWarningShowsWhileTheLogIsNotFollowedAndComesFirst) {
    const TextRecorder drawn = texts();
    ASSERT_TRUE(drawn.find(warning) && drawn.find(quiet)) << drawn.all().toStdString();
    EXPECT_LT(drawn.find(warning)->at.y(), drawn.find(quiet)->at.y());
    EXPECT_TRUE(drawn.has(QStringLiteral("That comes from the system's clipboard log")));
}

class LeaksPageDemoTest : public LeaksPageTest {
protected:
    LeaksPageDemoTest() : LeaksPageTest({{"MULVO_DEMO", "1"}}) {}
};

TEST_F(LeaksPageDemoTest, DemoModeNeverWarns) {
    ASSERT_TRUE(app.demo());
    EXPECT_FALSE(texts().has(warning));
}

} // namespace
} // namespace mulvo::test
