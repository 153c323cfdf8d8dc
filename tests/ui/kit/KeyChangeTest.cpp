#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QVBoxLayout>

#include "KitHost.h"
#include "app/AppModelFixture.h"
#include "platform/Opener.h"
#include "store/HistoryKey.h"
#include "store/KeyBook.h"
#include "store/KeyPages.h"
#include "ui/kit/ChangeKeyButtons.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/InUseLine.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/OldKeysSection.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Symbols.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

constexpr double day = 86400;

class FakeOpener final : public Opener {
public:
    bool openUrl(std::string_view url) override {
        opened.emplace_back(url);
        return answer;
    }
    bool answer = true;
    std::vector<std::string> opened;
};

// A model over fakes whose key book is filled with dated sightings; the
// widgets sit in a themed window 640 pixels wide.
class KeyChangeTest : public AppModelTest {
protected:
    static void SetUpTestSuite() { kit::Symbols::setFolder(QStringLiteral(MULVO_SOURCE_DIR "/resources/Icons")); }

    AppModel& model() {
        if (!app_) {
            app_ = &build();
            app_->preferences().setOldKeyDays(90);
        }
        return *app_;
    }
    Date now() const { return std::chrono::time_point_cast<Date::duration>(clock.now()); }
    Date ago(double seconds) const { return now() - Date::duration(seconds); }

    // A key seen first at `first`, then `times - 1` more times, the last at `last`.
    std::string sighted(const std::string& secret, Date first, Date last, int times = 1,
                        const std::string& kind = "GitHub token", const std::string& masked = "ghp_••••3zA") {
        KeyBook& keys = model().keys();
        keys.saw(secret, kind, masked, first);
        for (int i = 1; i < times; ++i) keys.saw(secret, kind, masked, last);
        return keys.fingerprint(secret);
    }

    kit::OldKeysSection* section() {
        auto* made = new kit::OldKeysSection(model(), &opener);
        host.root().resize(640, 480);
        made->setParent(&host.root());
        made->setFixedWidth(600);
        made->show();
        host.show();
        made->adjustSize();
        return made;
    }
    kit::ChangeKeyButtons* buttons(const std::string& kind, std::optional<std::string> fingerprint) {
        return host.add(new kit::ChangeKeyButtons(model(), &opener, kind, std::move(fingerprint)), {10, 400});
    }

    static QStringList pills(const QWidget* widget) {
        QStringList texts;
        for (const auto* pill : widget->findChildren<kit::PillButton*>())
            if (pill->isVisibleTo(widget)) texts << pill->text();
        return texts;
    }
    static QStringList lines(const QWidget* widget) {
        QStringList texts;
        for (const auto* child : widget->findChildren<QWidget*>())
            if (!child->accessibleName().isEmpty() && child->isVisibleTo(widget)) texts << child->accessibleName();
        return texts;
    }
    static void settle() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    FakeOpener opener;
    KitHost host;

private:
    AppModel* app_ = nullptr;
};

TEST_F(KeyChangeTest, ListsKeysPastTheLimitAndStillInUse) {
    struct Case {
        const char* name;
        double firstAgo, lastAgo;
        int times;
        const char* line; // nullptr: not listed
    } const cases[] = {
        {"just past the limit", 90 * day + 1, day, 1, "In use for 90 days \u00B7 1 copy"},
        {"exactly at the limit", 90 * day, day, 1, nullptr},
        {"out of use for 30 days", 200 * day, 30 * day, 2, nullptr},
        {"copied five times", 120 * day, day, 5, "In use for 120 days \u00B7 5 copies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string print = sighted(c.name, ago(c.firstAgo), ago(c.lastAgo), c.times);
        const auto listed = kit::OldKeysSection::keys(model(), 90);
        const auto found = std::ranges::find(listed, print, &KeyPrint::fingerprint);
        ASSERT_EQ(found != listed.end(), c.line != nullptr);
        if (c.line) EXPECT_EQ(kit::OldKeysSection::inUse(*found, now()), QString::fromUtf8(c.line));
    }
}

TEST_F(KeyChangeTest, TurnedOffByALimitOutOfRange) {
    sighted("old", ago(400 * day), ago(day));
    // In a column between two rules: off, it takes no height at all.
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* above = new kit::Divider2;
    auto* below = new kit::Divider2;
    auto* shown = new kit::OldKeysSection(model(), &opener);
    stack->addWidget(above);
    stack->addWidget(shown);
    stack->addWidget(below);
    stack->addStretch();
    host.add(column);
    column->resize(600, 400);
    host.show();
    for (const std::int64_t days : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{1} << 40}) {
        SCOPED_TRACE(days);
        model().preferences().setOldKeyDays(days);
        QApplication::processEvents();
        EXPECT_FALSE(shown->isVisibleTo(column));
        EXPECT_EQ(below->y(), above->geometry().bottom() + 1);
    }
    // The keys come back when the limit is set in range.
    model().preferences().setOldKeyDays(90);
    QApplication::processEvents();
    EXPECT_TRUE(shown->isVisibleTo(column));
    EXPECT_GT(below->y(), above->geometry().bottom() + 40);
}

TEST_F(KeyChangeTest, RowsRunOldestFirstWithOneIndentedDivider) {
    sighted("newer", ago(100 * day), ago(day), 1, "OpenAI key");
    sighted("older", ago(300 * day), ago(day), 1, "Stripe key");
    kit::OldKeysSection* shown = section();
    const QStringList texts = lines(shown);
    const auto older = texts.indexOf(QStringLiteral("In use for 300 days \u00B7 1 copy"));
    const auto newer = texts.indexOf(QStringLiteral("In use for 100 days \u00B7 1 copy"));
    ASSERT_GE(older, 0);
    EXPECT_GT(newer, older);

    std::vector<const kit::Divider2*> dividers;
    for (const auto* divider : shown->findChildren<kit::Divider2*>())
        if (divider->isVisibleTo(shown)) dividers.push_back(divider);
    ASSERT_EQ(dividers.size(), 1U);
    const auto* card = dividers[0]->parentWidget()->parentWidget();
    const QRect line(dividers[0]->mapTo(card, QPoint(0, 0)), dividers[0]->size());
    EXPECT_EQ(line.left(), kit::OldKeysSection::dividerIndent);
    EXPECT_EQ(line.right(), card->width() - 1);
    EXPECT_EQ(line.height(), 1);
    // Between the two rows, not above the first.
    EXPECT_GT(line.top(), 40);
    EXPECT_LT(line.bottom(), card->height() - 40);
}

TEST_F(KeyChangeTest, LongMaskedFormGivesWayInTheMiddle) {
    const QString masked = QStringLiteral("ghp_") + QString(292, QLatin1Char('x')) + QStringLiteral("3zAQ");
    sighted("long", ago(100 * day), ago(day), 3, "GitHub token", masked.toStdString());
    kit::OldKeysSection* shown = section();
    const auto lines = shown->findChildren<kit::InUseLine*>();
    ASSERT_EQ(lines.size(), 1);
    const kit::InUseLine* line = lines[0];
    // Both pills still beside the line, inside the section.
    EXPECT_EQ(pills(shown),
              QStringList({QStringLiteral("Change it at GitHub \u2192"), QStringLiteral("I've changed it")}));
    EXPECT_LE(line->mapTo(shown, QPoint(line->width(), 0)).x(), shown->width());

    EXPECT_EQ(line->inUse(), QStringLiteral("In use for 100 days \u00B7 3 copies"));
    EXPECT_GE(line->maskedLeft(), QFontMetricsF(kit::InUseLine::inUseFont()).horizontalAdvance(line->inUse()));
    const QString drawn = line->shownMasked();
    EXPECT_LT(drawn.size(), masked.size());
    EXPECT_TRUE(drawn.startsWith(QStringLiteral("ghp_")));
    EXPECT_TRUE(drawn.endsWith(QStringLiteral("3zAQ")));
    EXPECT_TRUE(drawn.contains(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(kit::InUseLine::maskedFont()).horizontalAdvance(drawn), line->width() - line->maskedLeft());
}

TEST_F(KeyChangeTest, MarkingTheOnlyOldKeyEndsTheSectionAndShowsChangedElsewhere) {
    const std::string print = sighted("only", ago(100 * day), ago(day));
    kit::OldKeysSection* shown = section();
    kit::ChangeKeyButtons* elsewhere = buttons("GitHub token", print);
    ASSERT_TRUE(shown->isVisibleTo(&host.root()));
    const std::int64_t revision = model().watcher().revision();

    for (auto* pill : shown->findChildren<kit::PillButton*>())
        if (pill->text() == QStringLiteral("I've changed it")) pill->click();
    settle();

    EXPECT_EQ(model().ui().toast(), std::optional<std::string>(kit::ChangeKeyButtons::toastSaved));
    EXPECT_GT(model().watcher().revision(), revision);
    EXPECT_FALSE(shown->isVisibleTo(&host.root()));
    EXPECT_TRUE(pills(elsewhere).isEmpty());
    EXPECT_EQ(lines(elsewhere), QStringList{QStringLiteral("Changed")});
    // The check mark before the word.
    const QImage image = painted(*elsewhere);
    EXPECT_TRUE(shows(image, QRect(0, 0, 12, image.height()), kit::theme(elsewhere).good().rgb(), 40));

    // The mark is on disk: a book opened afresh on the file has it.
    const LoadedKey key = HistoryKey::load(keyStore);
    KeyBook reopened(model().keys().file(), key.key, StorePolicy::replaceExisting);
    const auto found = std::ranges::find(reopened.prints(), print, &KeyPrint::fingerprint);
    ASSERT_NE(found, reopened.prints().end());
    EXPECT_TRUE(found->changed);
}

TEST_F(KeyChangeTest, AnUnsavedMarkSaysSoAndHoldsForTheRun) {
    struct Case {
        const char* name;
        std::function<void(KeyChangeTest&)> arrange;
    } const cases[] = {
        {"a key for this run over an existing book",
         [](KeyChangeTest& test) {
             test.keyStore.locked = true;
             test.keyStore.refusesAdd = true;
             std::filesystem::create_directories(test.dataFolder());
             std::ofstream(test.dataFolder() / KeyBook::fileName) << "sealed under an earlier key";
         }},
        {"a data folder that is a regular file",
         [](KeyChangeTest& test) {
             std::filesystem::create_directories(test.dataFolder().parent_path());
             std::ofstream(test.dataFolder()) << "not a folder";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyChangeTest& test = *this;
        c.arrange(test);
        AppModel& fresh = build();
        fresh.keys().saw("unsaved", "GitHub token", "ghp_••••", now());
        const std::string print = fresh.keys().fingerprint("unsaved");
        auto* marked = host.add(new kit::ChangeKeyButtons(fresh, &opener, "GitHub token", print));
        for (auto* pill : marked->findChildren<kit::PillButton*>())
            if (pill->text() == QStringLiteral("I've changed it")) pill->click();
        settle();
        EXPECT_EQ(fresh.ui().toast(), std::optional<std::string>(kit::ChangeKeyButtons::toastUnsaved));
        EXPECT_EQ(lines(marked), QStringList{QStringLiteral("Changed")});
        fresh.watcher().changed();
        settle();
        EXPECT_EQ(lines(marked), QStringList{QStringLiteral("Changed")});
        delete marked;
        std::filesystem::remove_all(folder.path() / "data");
        keyStore.locked = keyStore.refusesAdd = false;
    }
}

TEST_F(KeyChangeTest, ButtonsFollowTheKindAndTheFingerprint) {
    struct Case {
        const char* name;
        const char* kind;
        std::optional<std::string> fingerprint;
        QStringList pills;
    } const cases[] = {
        {"link and mark", "GitHub token", "nobody's", {"Change it at GitHub \u2192", "I've changed it"}},
        {"link alone", "GitHub token", std::nullopt, {"Change it at GitHub \u2192"}},
        {"mark alone", "Some private key", "nobody's", {"I've changed it"}},
        {"nothing", "Some private key", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ChangeKeyButtons* shown = buttons(c.kind, c.fingerprint);
        EXPECT_EQ(pills(shown), c.pills);
        EXPECT_EQ(shown->isVisibleTo(&host.root()), !c.pills.isEmpty());
        delete shown;
    }
}

TEST_F(KeyChangeTest, AnUnknownFingerprintKeepsItsButtons) {
    sighted("kept", ago(100 * day), ago(day));
    kit::ChangeKeyButtons* shown = buttons("GitHub token", "nobody's");
    const std::int64_t revision = model().watcher().revision();
    for (auto* pill : shown->findChildren<kit::PillButton*>())
        if (pill->text() == QStringLiteral("I've changed it")) pill->click();
    settle();
    EXPECT_EQ(model().ui().toast(), std::optional<std::string>(kit::ChangeKeyButtons::toastSaved));
    EXPECT_GT(model().watcher().revision(), revision);
    EXPECT_EQ(pills(shown).size(), 2);
    EXPECT_FALSE(model().keys().prints().front().changed);
}

TEST_F(KeyChangeTest, TheLinkHandsTheTablesAddressToTheOpener) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        opener.answer = answer;
        opener.opened.clear();
        kit::ChangeKeyButtons* shown = buttons("GitHub token", "nobody's");
        const auto before = model().ui().toast();
        const std::int64_t revision = model().watcher().revision();
        shown->findChildren<kit::PillButton*>().front()->click();
        settle();
        const auto page = KeyPages::page("GitHub token");
        ASSERT_TRUE(page);
        EXPECT_EQ(opener.opened, std::vector<std::string>{page->url});
        EXPECT_EQ(model().ui().toast(), before);
        EXPECT_EQ(model().watcher().revision(), revision);
        EXPECT_EQ(pills(shown).size(), 2);
        delete shown;
    }
}

} // namespace
} // namespace mulvo::test
