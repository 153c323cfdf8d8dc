/*
 * Tests the old-keys section and the change-key buttons over an app model whose key book is sealed
 * to disk with dated sightings before the model is built. The fixture builds the model once and
 * caches it, so a test must pass its prints on its first call to model(). section() and buttons()
 * put their widgets under the host's root and show it. Each test acts by clicking visible pills,
 * then settles pending deletes and events, then reads the visible pills, accessible names, toasts,
 * the watcher's revision and the file on disk. Helpers search by C++ type and by visibility
 * relative to the widget.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QVBoxLayout>

#include "KitHost.h"
#include "app/AppModelFixture.h"
#include "support/FakeOpener.h"
#include "store/HistoryKey.h"
#include "store/KeyBook.h"
#include "store/KeyPages.h"
#include "store/SealedFile.h"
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
#include "support/Paths.h"

namespace mulvo::test {
namespace {

// Seconds in a day, for writing ages.
constexpr double daySeconds = 86400;

// The visible widgets of type T under `widget`, in creation order. By type, not
// by meta-object: the kit's widgets declare none of their own.
template <class T>
std::vector<T*> shown(const QWidget* widget) {
    std::vector<T*> found;
    // findChildren searches the whole tree; isVisibleTo leaves out, for instance, the pills of a
    // hidden section.
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(child); typed && child->isVisibleTo(widget)) found.push_back(typed);
    return found;
}

// Clicks the visible pill titled `text` under `widget`.
void click(const QWidget* widget, const QString& text) {
    // Every match is clicked, so two visible pills with the same title would both fire.
    for (kit::PillButton* pill : shown<kit::PillButton>(widget))
        if (pill->text() == text) pill->click();
}

// A model over fakes whose key book is filled with dated sightings; the
// widgets sit in a themed window 640 pixels wide.
class KeyChangeTest : public AppModelTest {
protected:
    // Runs once before the suite, so symbol-drawing widgets find the icons in the source tree.
    static void SetUpTestSuite() {
        kit::Symbols::setFolder(QString::fromStdString(mulvo::test::sourcePath("resources/Icons").string()));
    }

    // Truncated to Date's resolution, so sightings made with ago() are measured from the same
    // instant.
    Date now() const { return std::chrono::time_point_cast<Date::duration>(clock.now()); }
    Date ago(double seconds) const { return now() - Date::duration(seconds); }

    // A key first seen `firstAgo` and last seen `lastAgo` seconds ago.
    KeyPrint print(const std::string& fingerprint, double firstAgo, double lastAgo, std::int64_t times = 1,
                   const std::string& kind = "GitHub token", const std::string& masked = "ghp_••••3zA") const {
        return {fingerprint, kind, masked, ago(firstAgo), ago(lastAgo), times, false};
    }
    // The model over a key book that holds `prints`, with a limit of 90 days.
    AppModel& model(const std::vector<KeyPrint>& prints = {}) {
        // Later calls ignore `prints` and return the model already built.
        if (app_) return *app_;
        std::filesystem::create_directories(dataFolder());
        // The book is sealed with the key from the fixture's key store, so that build() can open
        // it.
        const SealKey key = HistoryKey::load(keyStore).key;
        SealedFile::save(dataFolder() / KeyBook::fileName, key,
                         [&](const SealedFile::Sink& sink) { sink(KeyBook::encode(prints)); });
        // Built after the file is written, so the model starts with these prints.
        app_ = &build();
        app_->preferences().setOldKeyDays(90);
        return *app_;
    }

    // The key book of `app`, its watcher and its toasts.
    static kit::KeyBookAccess access(AppModel& app) { return {app.keys(), app.watcher(), app.ui()}; }
    kit::OldKeysSection* newSection() {
        // A new section on each call, over the cached model.
        return new kit::OldKeysSection(access(model()), model().preferences(), clock, &opener);
    }

    kit::OldKeysSection* section() {
        auto* made = newSection();
        // The root is 640 wide and the section is fixed at 600, so widths in the tests don't
        // depend on the screen; adjustSize after show lets the height follow the rows.
        host.root().resize(640, 480);
        made->setParent(&host.root());
        made->setFixedWidth(600);
        host.show();
        made->adjustSize();
        return made;
    }
    kit::ChangeKeyButtons* buttons(const std::string& kind, std::optional<std::string> fingerprint) {
        // Parented to the root and placed at (10, 400) in it.
        auto* made = new kit::ChangeKeyButtons(access(model()), &opener, kind, std::move(fingerprint), &host.root());
        made->move(10, 400);
        host.show();
        return made;
    }

    static QStringList pills(const QWidget* widget) {
        QStringList texts;
        for (const kit::PillButton* pill : shown<kit::PillButton>(widget)) texts << pill->text();
        return texts;
    }
    // Accessible names are how the buttons expose state words such as "Changed".
    static QStringList lines(const QWidget* widget) {
        QStringList texts;
        for (const auto* child : widget->findChildren<QWidget*>())
            if (!child->accessibleName().isEmpty() && child->isVisibleTo(widget)) texts << child->accessibleName();
        return texts;
    }
    static void settle() {
        // processEvents alone doesn't deliver deferred deletes, so widgets removed with
        // deleteLater are flushed first.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    FakeOpener opener;
    KitHost host;

private:
    // Null until the first call to model().
    AppModel* app_ = nullptr;
};

// The section's "In use for" lines, top to bottom.
QStringList inUseLines(const QWidget* section) {
    QStringList texts;
    for (const kit::InUseLine* line : shown<kit::InUseLine>(section)) texts << line->inUse();
    return texts;
}

// "just past the limit" (90 days and one second) and "copied five times" (120 days) are listed;
// "exactly at the limit" is not, and neither is the 200-day key last seen 30 days ago. The older
// key comes first.
TEST_F(KeyChangeTest, ListsKeysPastTheLimitAndStillInUse) {
    model({
        print("just past the limit", 90 * daySeconds + 1, daySeconds),
        print("exactly at the limit", 90 * daySeconds, daySeconds),
        print("out of use for 30 days", 200 * daySeconds, 30 * daySeconds, 2),
        print("out of use for 29 days", 60 * daySeconds, 29 * daySeconds, 2),
        print("copied five times", 120 * daySeconds, daySeconds, 5),
    });
    EXPECT_EQ(inUseLines(section()), QStringList({QStringLiteral("In use for 120 days \u00B7 5 copies"),
                                                  QStringLiteral("In use for 90 days \u00B7 1 copy")}));
}

// Zero, negative and huge limits each hide the section; in a column with no spacing it then takes
// no height.
TEST_F(KeyChangeTest, TurnedOffByALimitOutOfRange) {
    model({print("old", 400 * daySeconds, daySeconds)});
    // In a column between two rules: off, it takes no height at all.
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* above = new kit::Divider2;
    auto* below = new kit::Divider2;
    auto* view = newSection();
    stack->addWidget(above);
    stack->addWidget(view);
    stack->addWidget(below);
    stack->addStretch();
    host.add(column);
    column->resize(600, 400);
    host.show();
    for (const std::int64_t days : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{1} << 40}) {
        SCOPED_TRACE(days);
        model().preferences().setOldKeyDays(days);
        QApplication::processEvents();
        EXPECT_FALSE(view->isVisibleTo(column));
        // below sitting one pixel past above's bottom means the section adds no gap.
        EXPECT_EQ(below->y(), above->geometry().bottom() + 1);
    }
    // The keys come back when the limit is set in range.
    model().preferences().setOldKeyDays(90);
    QApplication::processEvents();
    EXPECT_TRUE(view->isVisibleTo(column));
    // With the limit back at 90, the row puts more than 40 pixels between the two rules.
    EXPECT_GT(below->y(), above->geometry().bottom() + 40);
}

TEST_F(KeyChangeTest, RowsRunOldestFirstWithOneIndentedDivider) {
    model({print("newer", 100 * daySeconds, daySeconds, 1, "OpenAI key"),
           print("older", 300 * daySeconds, daySeconds, 1, "Stripe key")});
    kit::OldKeysSection* view = section();
    EXPECT_EQ(inUseLines(view), QStringList({QStringLiteral("In use for 300 days \u00B7 1 copy"),
                                             QStringLiteral("In use for 100 days \u00B7 1 copy")}));

    // Two rows get exactly one divider.
    const auto dividers = shown<kit::Divider2>(view);
    ASSERT_EQ(dividers.size(), 1U);
    // The divider's grandparent is taken as the card, so its indent and right edge are measured
    // against it.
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
    // 300 characters: "ghp_", 292 copies of 'x', then "3zAQ".
    const QString masked = QStringLiteral("ghp_") + QString(292, QLatin1Char('x')) + QStringLiteral("3zAQ");
    model({print("long", 100 * daySeconds, daySeconds, 3, "GitHub token", masked.toStdString())});
    kit::OldKeysSection* view = section();
    const auto lines = shown<kit::InUseLine>(view);
    ASSERT_EQ(lines.size(), 1U);
    const kit::InUseLine* line = lines[0];
    // Both pills still beside the line, inside the section.
    EXPECT_EQ(pills(view),
              QStringList({QStringLiteral("Change it at GitHub \u2192"), QStringLiteral("I've changed it")}));
    // The line's right edge stays inside the section.
    EXPECT_LE(line->mapTo(view, QPoint(line->width(), 0)).x(), view->width());

    EXPECT_EQ(line->inUse(), QStringLiteral("In use for 100 days \u00B7 3 copies"));
    // The masked text starts only after the in-use text's width.
    EXPECT_GE(line->maskedLeft(), QFontMetricsF(kit::InUseLine::inUseFont()).horizontalAdvance(line->inUse()));
    // The shown form is shorter, keeps both ends, has an ellipsis in the middle and fits the width
    // left over.
    const QString drawn = line->shownMasked();
    EXPECT_LT(drawn.size(), masked.size());
    EXPECT_TRUE(drawn.startsWith(QStringLiteral("ghp_")));
    EXPECT_TRUE(drawn.endsWith(QStringLiteral("3zAQ")));
    EXPECT_TRUE(drawn.contains(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(kit::InUseLine::maskedFont()).horizontalAdvance(drawn), line->width() - line->maskedLeft());
}

TEST_F(KeyChangeTest, MarkingTheOnlyOldKeyEndsTheSectionAndShowsChangedElsewhere) {
    const std::string only = "only";
    model({print(only, 100 * daySeconds, daySeconds)});
    kit::OldKeysSection* view = section();
    // A second set of buttons for the same key, to see it follow the mark made in the section.
    kit::ChangeKeyButtons* elsewhere = buttons("GitHub token", only);
    ASSERT_TRUE(view->isVisibleTo(&host.root()));
    // Recorded before the click; marking must raise it.
    const std::int64_t revision = model().watcher().revision();

    click(view, QStringLiteral("I've changed it"));
    settle();

    EXPECT_EQ(model().ui().toast(), std::optional<std::string>(kit::ChangeKeyButtons::toastSaved));
    EXPECT_GT(model().watcher().revision(), revision);
    EXPECT_FALSE(view->isVisibleTo(&host.root()));
    // With the key marked, the pills give way to the word "Changed".
    EXPECT_TRUE(pills(elsewhere).isEmpty());
    EXPECT_EQ(lines(elsewhere), QStringList{QStringLiteral("Changed")});
    // The check mark before the word.
    const QImage image = painted(*elsewhere);
    // Searches the leftmost 12 pixels for the theme's "good" colour, with 40 as the tolerance.
    EXPECT_TRUE(shows(image, QRect(0, 0, 12, image.height()), kit::theme(elsewhere).good().rgb(), 40));

    // The mark is on disk: a book opened afresh on the file has it.
    const LoadedKey key = HistoryKey::load(keyStore);
    KeyBook reopened(model().keys().file(), key.key, StorePolicy::replaceExisting);
    const auto found = std::ranges::find(reopened.prints(), only, &KeyPrint::fingerprint);
    ASSERT_NE(found, reopened.prints().end());
    EXPECT_TRUE(found->changed);
}

// Two ways the mark can't be saved: a locked key store that refuses to add, over a book sealed
// under another key, or a data folder that is a regular file. Each gives the unsaved toast, and
// "Changed" stays after the watcher reports a change.
TEST_F(KeyChangeTest, AnUnsavedMarkSaysSoAndHoldsForTheRun) {
    struct Case {
        const char* name;
        bool keyForThisRun; // else the data folder is a regular file
    } const cases[] = {
        {"a key for this run over an existing book", true},
        {"a data folder that is a regular file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keyForThisRun) {
            keyStore.locked = true;
            keyStore.refusesAdd = true;
            std::filesystem::create_directories(dataFolder());
            std::ofstream(dataFolder() / KeyBook::fileName) << "sealed under an earlier key";
        } else {
            std::filesystem::create_directories(dataFolder().parent_path());
            std::ofstream(dataFolder()) << "not a folder";
        }
        // Built directly rather than through model(), so each case gets its own model and the
        // cache plays no part.
        AppModel& fresh = build();
        // The sighting exists only in memory, for the button to mark.
        fresh.keys().saw("unsaved", "GitHub token", "ghp_••••", now());
        const std::string fingerprint = fresh.keys().fingerprint("unsaved");
        auto* marked = host.add(new kit::ChangeKeyButtons(access(fresh), &opener, "GitHub token", fingerprint));
        click(marked, QStringLiteral("I've changed it"));
        settle();
        EXPECT_EQ(fresh.ui().toast(), std::optional<std::string>(kit::ChangeKeyButtons::toastUnsaved));
        EXPECT_EQ(lines(marked), QStringList{QStringLiteral("Changed")});
        // A watcher change makes the widgets refresh; the mark has to outlast it.
        fresh.watcher().changed();
        settle();
        EXPECT_EQ(lines(marked), QStringList{QStringLiteral("Changed")});
        delete marked;
        // The data folder and the key store flags are reset so the next case starts clean.
        std::filesystem::remove_all(folder.path() / "data");
        keyStore.locked = keyStore.refusesAdd = false;
    }
}

// The kind decides the link, which GitHub tokens have, and the fingerprint decides the mark; with
// neither, the buttons hide themselves.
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
        kit::ChangeKeyButtons* view = buttons(c.kind, c.fingerprint);
        EXPECT_EQ(pills(view), c.pills);
        EXPECT_EQ(view->isVisibleTo(&host.root()), !c.pills.isEmpty());
        // Deleted so that each case starts with an empty root.
        delete view;
    }
}

// Marking a fingerprint the book doesn't hold still reports saved and raises the revision, but the
// pills stay and the stored print stays unmarked.
TEST_F(KeyChangeTest, AnUnknownFingerprintKeepsItsButtons) {
    model({print("kept", 100 * daySeconds, daySeconds)});
    kit::ChangeKeyButtons* view = buttons("GitHub token", "nobody's");
    const std::int64_t revision = model().watcher().revision();
    click(view, QStringLiteral("I've changed it"));
    settle();
    EXPECT_EQ(model().ui().toast(), std::optional<std::string>(kit::ChangeKeyButtons::toastSaved));
    EXPECT_GT(model().watcher().revision(), revision);
    EXPECT_EQ(pills(view).size(), 2);
    EXPECT_FALSE(model().keys().prints().front().changed);
}

// The link hands the table's address to the opener; when no browser opened
// it, the toast says where the page is, long enough to read.
TEST_F(KeyChangeTest, TheLinkHandsTheTablesAddressToTheOpener) {
    // The change page the link is expected to open.
    const auto page = KeyPages::page("GitHub token");
    ASSERT_TRUE(page);
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        // true means a browser opened the page; false means the toast must give the address
        // instead.
        opener.answer = answer;
        opener.opened.clear();
        kit::ChangeKeyButtons* view = buttons("GitHub token", "nobody's");
        const auto before = model().ui().toast();
        const std::int64_t revision = model().watcher().revision();
        // The link is the first pill created.
        shown<kit::PillButton>(view).front()->click();
        settle();
        EXPECT_EQ(opener.opened, std::vector<std::string>{page->url});
        EXPECT_EQ(model().ui().toast(),
                  answer ? before : std::optional<std::string>("No web browser opened. The page is at " + page->url));
        // Opening the link leaves the key book untouched.
        EXPECT_EQ(model().watcher().revision(), revision);
        EXPECT_EQ(pills(view).size(), 2);
        delete view;
    }
}

} // namespace
} // namespace mulvo::test
