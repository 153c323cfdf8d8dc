/*
 * Tests kit::ClipList, the widget that shows history clips as rows, against an AppModel built from
 * fakes by AppModelTest. Each test adds clips to the model's log through show(), which hands the
 * log's clips to the list, sizes the list to its height for the width and shows the root window.
 * Tests then read the painted texts (TextRecorder), pixels, row rects, row records, hover buttons
 * and row menus, or press actions and check the log, the clipboard fake `board`, the toast and the
 * auth fake. Helpers build plain, secret, kind-specific and picture clips, each with a fresh id
 * and one fixed date.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QMouseEvent>

#include "HugePng.h"
#include "KitHost.h"
#include "app/AppModelFixture.h"
#include "store/ClipLog.h"
#include "support/DesktopSupport.h"
#include "support/PngBytes.h"
#include "support/TextRecorder.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/ClipList.h"
#include "ui/kit/ClipRowLook.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/TokenFacts.h"
#include "ui/kit/Words.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"
#include "watch/WatcherFixture.h"

namespace mulvo::test {
namespace {

using kit::ClipActions::Action;
using Outcome = OwnerAuthAnswer::Outcome;

// The list's width in every test except the title test, which narrows it to 480.
constexpr int listWidth = 740;

// Each clip gets a new random id and the same date. A null app leaves the source unset, so the row
// has no app name.
Clip text(std::string value, std::optional<std::string> app = "Notes") {
    Clip clip;
    clip.id = Uuid::random();
    clip.date = dateFromSeconds(1'768'478'400);
    clip.text = std::move(value);
    if (app) clip.source = AppRef{*app, std::nullopt};
    return clip;
}

// A key of its own at each call, so that the history keeps each copy.
std::string freshKey() {
    // Static, so the seed moves on at each call and every key differs from the last.
    static char seed = 'a';
    return "ghp_" + fakeToken(seed++);
}

// The default value calls freshKey() anew at each call, so two default secrets have different
// texts and the log keeps both.
Clip secret(std::optional<std::string> masked = "ghp_••••9zQw", std::string value = freshKey()) {
    Clip clip = text(std::move(value));
    clip.secretKind = "GitHub token";
    clip.masked = std::move(masked);
    return clip;
}

Clip ofKind(ClipKind kind, std::string value) {
    Clip clip = text(std::move(value));
    clip.kind = kind;
    return clip;
}

Clip image(const QByteArray& bytes) {
    // Built from text() for its id, date and source, then the text is cleared so the clip holds
    // only picture bytes.
    Clip clip = text({});
    clip.text.reset();
    clip.kind = ClipKind::image;
    clip.image = SharedBytes(bytes.toStdString());
    return clip;
}

QByteArray png(QSize size) { return QByteArray::fromStdString(pngBytes(size, QColor(0x3366CC))); }

// A JWT that runs out in an hour, with `padding` more characters in its claims.
std::string jwtAt(Date now, std::size_t padding = 0) {
    // URL-safe base64 without trailing '=', the encoding JWT parts use.
    const auto part = [](const std::string& json) {
        return QByteArray::fromStdString(json)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    // Expiry is one hour after `now`, so the token's facts include "Runs out in".
    const auto exp = static_cast<std::int64_t>(secondsSince1970(now)) + 3600;
    return part(R"({"alg":"HS256","typ":"JWT"})") + "." +
           part(R"({"sub":"ann","pad":")" + std::string(padding, 'p') + R"(","exp":)" + std::to_string(exp) + "}") +
           ".c2lnbmF0dXJl";
}

// A clip list in a themed window over a model of fakes; the clips shown are
// those of the history.
class ClipListTest : public AppModelTest {
protected:
    // app is bound to what build() returns before the body runs. The list is parented to root,
    // which then owns and later deletes it.
    ClipListTest() : app(build()) {
        useStagedKitResources();
        kit::KitRoot::set(root, Theme::day);
        // Members initialise in declaration order, so icons, thumbnails and root exist when the
        // body makes the list. The icons' lookup always gives an empty icon, so no row shows an
        // app icon.
        list = new kit::ClipList(app.clipParts(), icons, thumbnails, &root);
        root.resize(listWidth, 600);
    }

    // Adds the clips to the history, newest last in `clips`, and shows them.
    std::vector<Clip> show(std::vector<Clip> clips) {
        // Each clip is replaced by what the log's add returns, so callers get the clips as the log
        // stores them.
        for (Clip& clip : clips) clip = *app.log().add(clip);
        refresh();
        return clips;
    }
    void refresh() {
        list->setClips(app.log().clips());
        // Sized to its full height for the width, so every row is laid out and painted, with no
        // scrolling.
        list->resize(listWidth, list->heightForWidth(listWidth));
        root.show();
        // Lets show and layout events run before the test reads anything.
        QApplication::processEvents();
    }
    std::size_t rowOf(const Clip& clip) const {
        for (std::size_t row = 0; row < list->count(); ++row)
            if (list->record(row).bare.id == clip.id) return row;
        ADD_FAILURE() << "no row";
        // After recording the failure, row 0 is returned so the test can run on.
        return 0;
    }
    void hover(const Clip& clip) {
        // A plain mouse move, no button held, to the centre of the clip's row, as the pointer
        // entering it would send.
        QMouseEvent move(QEvent::MouseMove, QPointF(list->rowRect(rowOf(clip)).center()), QPointF(), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
    }
    std::vector<QString> buttons(const Clip& clip) const {
        std::vector<QString> shown;
        for (const auto& button : list->buttons(rowOf(clip))) shown.push_back(button.item.label);
        return shown;
    }
    std::vector<QString> menu(const Clip& clip) const {
        // The menu is the caller's to delete; unique_ptr deletes it on return.
        const std::unique_ptr<QMenu> menu(list->menu(rowOf(clip)));
        std::vector<QString> shown;
        // Separators are listed as "-" so that whole menus compare as string lists.
        for (QAction* action : menu->actions())
            shown.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
        return shown;
    }
    void triggerMenu(const Clip& clip, const QString& title) {
        const std::unique_ptr<QMenu> menu(list->menu(rowOf(clip)));
        for (QAction* action : menu->actions())
            if (action->text() == title) action->trigger();
    }
    // Empty when no toast is up, so a test can tell "no toast" from a toast.
    QString toast() const { return QString::fromStdString(app.ui().toast().value_or("")); }
    QString time(const Clip& clip) const { return QString::fromStdString(kit::Words::time(clip.date)); }

    AppModel& app;
    kit::AppIcons icons{[](std::string_view) { return QIcon(); }};
    kit::Thumbnails thumbnails;
    QWidget root;
    kit::ClipList* list;
};

// For 1 and 3 rows, a divider lies one pixel above each row after the first, so there is one fewer
// divider than rows, and it starts exactly at dividerInset, 66: two past the text column at 64.
TEST_F(ClipListTest, DividersStartTwoPastTheTextColumn) {
    for (const std::size_t count : {1u, 3u}) {
        app.log().removeAll(false);
        std::vector<Clip> clips;
        for (std::size_t i = 0; i < count; ++i) clips.push_back(text("copy " + std::to_string(i)));
        show(clips);
        const QImage image = painted(*list);
        const QRgb line = Theme::day.line().rgb();
        int dividers = 0;
        for (std::size_t row = 1; row < list->count(); ++row) {
            const int y = list->rowRect(row).top() - 1;
            EXPECT_TRUE(near(image.pixel(kit::ClipRowLook::dividerInset, y), line)) << row;
            // Pixel 65 must not be line-coloured, so the divider starts no earlier than 66.
            EXPECT_FALSE(near(image.pixel(kit::ClipRowLook::dividerInset - 1, y), line)) << row;
            ++dividers;
        }
        EXPECT_EQ(dividers + 1, static_cast<int>(count));
        EXPECT_EQ(kit::ClipRowLook::column, 64);
        EXPECT_EQ(kit::ClipRowLook::dividerInset, 66);
    }
}

TEST_F(ClipListTest, TheSublineSaysWhereFromAndWhen) {
    const Clip anonymous = text("no source", std::nullopt);
    const Clip named = text("from notes");
    Clip files = ofKind(ClipKind::file, "/home/ann/reports/q1.pdf\n/home/ann/reports/q2.pdf\n/tmp/q3.pdf");
    const Clip bare = secret(std::nullopt);
    show({anonymous, named, files, bare});
    const TextRecorder texts(*list);

    // A clip without a source has a subline of the time alone, with no "Notes · " before it.
    EXPECT_TRUE(texts.findExactly(time(anonymous))) << "the time alone, without a separator";
    EXPECT_TRUE(texts.has(QStringLiteral("Notes · ") + time(named)));
    EXPECT_TRUE(texts.has(QString::fromStdString(files.title())));
    EXPECT_TRUE(texts.has(QStringLiteral("/home/ann/reports"))) << texts.all().toStdString();
    // A secret without a masked form shows bullets and never its text.
    EXPECT_TRUE(texts.has(QStringLiteral("••••••••")));
    EXPECT_FALSE(texts.has(QString::fromStdString(*bare.text)));
}

TEST_F(ClipListTest, TitlesKeepTwoLinesOfTextAndBothEndsOfALink) {
    const std::string longLink = "https://example.org/start/" + std::string(3000, 'x') + "/the-end";
    const std::string million(1'000'000, 'w');
    show({text("first line\nsecond line\nthird line\nfourth line"), ofKind(ClipKind::link, longLink), text(million)});
    // A narrower width, so the link and the long text must be cut to fit.
    list->resize(480, list->heightForWidth(480));
    const TextRecorder texts(*list);

    EXPECT_TRUE(texts.has(QStringLiteral("first line")));
    // The title keeps two lines of the four, with an ellipsis after the second.
    EXPECT_TRUE(texts.has(QStringLiteral("second line…")));
    EXPECT_FALSE(texts.has(QStringLiteral("third line")));
    // The link keeps its start and its end, "/the-end", with an ellipsis between, in the accent
    // colour.
    const auto* link = texts.find(QStringLiteral("https://example.or"));
    ASSERT_TRUE(link) << texts.all().toStdString();
    EXPECT_TRUE(link->text.endsWith(QStringLiteral("/the-end"))) << link->text.toStdString();
    EXPECT_TRUE(link->text.contains(QStringLiteral("…")));
    EXPECT_EQ(link->colour, Theme::day.accentText());
    // The long text takes two lines and keeps only what they can show.
    const std::size_t row = 0;
    // Row 0 is the clip added last, the million-character text, since newer clips sit above older
    // ones. Its title is cut to titleCharacters, and its row is as tall as row 2's four-line text.
    EXPECT_LE(list->record(row).title.size(), kit::ClipRecord::titleCharacters);
    EXPECT_EQ(list->rowRect(row).height(), list->rowRect(2).height());
}

// Facts and expiry come from the whole text, however long: a large key or a
// token with many claims keeps them.
TEST_F(ClipListTest, RevealingSwapsTheMaskedFormForTheTextAndItsFacts) {
    // The test clock's time, truncated to Date's precision, so the token's expiry is an hour after
    // the model's now.
    const Date now = std::chrono::time_point_cast<Date::duration>(clock.now());
    for (const std::size_t padding : {std::size_t(0), std::size_t(3000)}) {
        SCOPED_TRACE(padding);
        const Clip token = show({secret("eyJ••••ZQ", jwtAt(now, padding))})[0];
        const TextRecorder before(*list);
        EXPECT_TRUE(before.has(QStringLiteral("eyJ••••ZQ")));
        EXPECT_TRUE(before.has(QStringLiteral("Runs out in")));
        EXPECT_FALSE(list->revealedText(token.id));

        app.ui().reveal(token.id);
        // Resized after revealing, since the revealed text and facts make the row taller.
        list->resize(listWidth, list->heightForWidth(listWidth));
        const TextRecorder after(*list);
        EXPECT_FALSE(after.has(QStringLiteral("eyJ••••ZQ")));
        EXPECT_FALSE(after.has(QStringLiteral("Runs out in")));
        ASSERT_TRUE(list->revealedText(token.id));
        EXPECT_EQ(list->revealedText(token.id)->text().toStdString(),
                  token.text->substr(0, kit::ClipRecord::revealedCharacters));
        ASSERT_TRUE(list->revealedFacts(token.id));
        EXPECT_EQ(list->revealedText(token.id)->geometry().left(), kit::ClipRowLook::column);
        // A QRect's bottom is top + height − 1, so bottom + 1 is the first row below the text, and
        // the 4 is the gap.
        EXPECT_EQ(list->revealedFacts(token.id)->geometry().top(),
                  list->revealedText(token.id)->geometry().bottom() + 1 + 4)
            << "4 between the text and its facts";
        EXPECT_LE(list->revealedFacts(token.id)->geometry().bottom(), list->rowRect(0).bottom());

        app.ui().conceal(token.id);
        EXPECT_FALSE(list->revealedText(token.id));
        // Removed, so that the next padding's show() finds only its own clip at index 0.
        app.log().remove(token.id);
    }
}

TEST_F(ClipListTest, ARevealedSecretShowsAtMostFourLines) {
    const Clip longOne = show({secret("x••••y", std::string(5000, 'k'))})[0];
    app.ui().reveal(longOne.id);
    const int line = QFontMetrics(kit::ClipRowLook::revealedFont()).lineSpacing();
    // Four line spacings of the revealed font, plus one pixel, bound the label's height.
    EXPECT_LE(list->revealedText(longOne.id)->height(), 4 * line + 1);
    EXPECT_LE(list->revealedText(longOne.id)->text().size(), kit::ClipRecord::revealedCharacters);
}

TEST_F(ClipListTest, PicturesShowWhenTheyDecodeAndOnlyThen) {
    const Clip good = image(png({640, 320}));
    // The bytes start with the PNG signature, followed by text that does not decode.
    const Clip broken = image(QByteArray("\x89PNG\r\n\x1a\n", 8) + "not really");
    const Clip plain = text("plain");
    show({good, broken, plain});
    EXPECT_TRUE(list->record(rowOf(good)).hasPicture());
    EXPECT_FALSE(list->record(rowOf(broken)).hasPicture());
    EXPECT_EQ(list->rowRect(rowOf(broken)).height(), list->rowRect(rowOf(plain)).height());
    // A row with a picture is 4 + 2 + 110 taller than a plain one, 110 being the thumbnail height
    // asked for below.
    EXPECT_EQ(list->rowRect(rowOf(good)).height(), list->rowRect(rowOf(plain)).height() + 4 + 2 + 110);

    painted(*list); // asks for the thumbnail
    // Painting asks for the thumbnail, which arrives later, so the test polls until get() returns
    // it.
    test::waitUntil([&] { return thumbnails.get(good.id, *good.image, {220, 110}).has_value(); });
    const auto thumbnail = thumbnails.get(good.id, *good.image, {220, 110});
    ASSERT_TRUE(thumbnail);
    // 640 × 320 has the same 2:1 shape as 220 × 110, so the thumbnail fills the box exactly.
    EXPECT_EQ(thumbnail->size(), QSize(220, 110));
}

TEST_F(ClipListTest, APictureTooLargeToUnpackIsRefusedAtItsHeader) {
    const Clip huge = image(hugePng());
    // The size read from the header is refused before any decoding, so the row shows no picture.
    EXPECT_FALSE(kit::Thumbnails::headerSize(*huge.image));
    show({huge});
    EXPECT_FALSE(list->record(0).hasPicture());
}

TEST_F(ClipListTest, UnderThePointerTheButtonsTakeTheChipsPlace) {
    Clip pinned = text("pinned");
    pinned.pinned = true;
    show({pinned});
    const QRect before = list->rowRect(0);
    EXPECT_TRUE(TextRecorder(*list).has(QStringLiteral("Pinned")));

    hover(pinned);
    EXPECT_EQ(list->hovered(), pinned.id);
    EXPECT_FALSE(TextRecorder(*list).has(QStringLiteral("Pinned")));
    // Under the pointer, the buttons replace the chip without changing the row's size.
    EXPECT_EQ(list->rowRect(0), before);
    // x 300 at the row's middle is clear of text, and under hover it is not the card colour.
    EXPECT_FALSE(near(painted(*list).pixel(QPoint(300, list->rowRect(0).center().y())), Theme::day.card().rgb()))
        << "the hover fill";

    // A Leave event alone clears the hover, and the chip comes back.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list, &leave);
    EXPECT_FALSE(list->hovered());
    EXPECT_TRUE(TextRecorder(*list).has(QStringLiteral("Pinned")));
}

TEST_F(ClipListTest, HoverFollowsTheClipAcrossNewCopiesAbove) {
    const Clip held = show({text("held")})[0];
    hover(held);
    show({text("newer")});
    EXPECT_EQ(list->hovered(), held.id);
    // The newer clip takes row 0, so the hovered clip, tracked by id, is now at row 1.
    EXPECT_EQ(list->hoveredRow(), 1u);
}

TEST_F(ClipListTest, ButtonsAndMenuFollowTheClip) {
    Clip pinned = text("pinned");
    pinned.pinned = true;
    Clip revealed = secret();
    Clip mixed = secret();
    mixed.mixed = true;
    Clip once = secret();
    once.once = true;
    // The revealed secret loses its Peek button but keeps Peek in the menu. "mixed" adds "Copy
    // without keys", and "once" turns the menu's wipe item into "Keep after pasting".
    const struct {
        const char* name;
        Clip clip;
        std::vector<QString> buttons, menu;
    } cases[] = {
        {"ordinary", text("plain"), {"Copy", "Pin", "Delete"}, {"Copy", "Pin", "-", "Delete"}},
        {"pinned", pinned, {"Copy", "Unpin", "Delete"}, {"Copy", "Unpin", "-", "Delete"}},
        {"secret",
         secret(),
         {"Peek", "Copy", "Pin", "Delete"},
         {"Copy", "Peek", "Wipe after one paste", "Pin", "-", "Delete"}},
        {"revealed",
         revealed,
         {"Copy", "Pin", "Delete"},
         {"Copy", "Peek", "Wipe after one paste", "Pin", "-", "Delete"}},
        {"mixed",
         mixed,
         {"Peek", "Copy without keys", "Copy", "Pin", "Delete"},
         {"Copy", "Peek", "Copy without keys", "Wipe after one paste", "Pin", "-", "Delete"}},
        {"once", once, {"Peek", "Copy", "Pin", "Delete"}, {"Copy", "Peek", "Keep after pasting", "Pin", "-", "Delete"}},
    };
    std::vector<Clip> clips;
    for (const auto& each : cases) clips.push_back(each.clip);
    show(clips);
    // Revealed after show(), so its row reads the reveal when buttons and menu are built.
    app.ui().reveal(revealed.id);
    for (const auto& each : cases) {
        EXPECT_EQ(buttons(each.clip), each.buttons) << each.name;
        EXPECT_EQ(menu(each.clip), each.menu) << each.name;
    }
    std::vector<std::string> symbols;
    // ClipActions::buttons gives each item a symbol name; for a pinned clip the second item's
    // symbol is "pin.slash".
    for (const auto& item : kit::ClipActions::buttons(mixed, false)) symbols.push_back(item.symbol);
    EXPECT_EQ(symbols, (std::vector<std::string>{"eye", "scissors", "doc.on.doc", "pin", "trash"}));
    EXPECT_EQ(kit::ClipActions::buttons(pinned, false)[1].symbol, "pin.slash");
}

TEST_F(ClipListTest, TheHoverCopySaysWhatHappensAndTheMenusDoesNot) {
    const Clip plain = text("plain");
    const Clip hushed = secret();
    show({plain, hushed});
    // Turned off for this test. The next test keeps the fixture's setting and finds the copy
    // waiting on the auth fake.
    app.preferences().setAskToShow(false);
    const struct {
        const Clip* clip;
        std::int64_t clearAfter;
        const char* toast;
    } cases[] = {
        {&plain, 60, "Copied"},
        {&hushed, 60, "Copied. Mulvo wipes it in 60 s."},
        {&hushed, 15, "Copied. Mulvo wipes it in 15 s."},
        {&hushed, 0, "Copied. Timed wiping is off."},
    };
    for (const auto& each : cases) {
        app.preferences().setClearAfter(each.clearAfter);
        // Cleared before each press so that a toast left over from the last case cannot pass.
        app.ui().say("");
        // The hover copy toasts. For a secret, the toast names the wipe delay, or says timed
        // wiping is off when the delay is 0.
        list->press(rowOf(*each.clip), Action::copy);
        EXPECT_EQ(toast(), QString::fromLatin1(each.toast));
        app.ui().say("");
        triggerMenu(*each.clip, QStringLiteral("Copy"));
        EXPECT_EQ(toast(), QString()) << "the menu's copy is silent";
        // Either way the clip's text ends up on the clipboard.
        EXPECT_EQ(board.string(), each.clip->text);
    }
}

TEST_F(ClipListTest, ARefusedCopyIsSilentAndALateAnswerStillToasts) {
    const Clip hushed = show({secret()})[0];
    list->press(0, Action::copy);
    // The secret's copy waits for one answer from the auth fake.
    ASSERT_EQ(auth.pending(), 1u);
    auth.answer(Outcome::refused);
    EXPECT_EQ(toast(), QString());

    list->press(0, Action::copy);
    // The list is deleted before the answer comes. The later pass still copies and toasts, so the
    // copy does not depend on the list still existing.
    delete list;
    list = nullptr;
    auth.answer(Outcome::passed);
    EXPECT_EQ(toast(), QStringLiteral("Copied. Mulvo wipes it in 60 s."));
    EXPECT_EQ(board.string(), hushed.text);
}

TEST_F(ClipListTest, CopyWithoutKeysToastsOnlyWhenSomethingWasWritten) {
    const std::string key = freshKey();
    Clip mixed = secret("ghp_••••", "export GITHUB_TOKEN=" + key + " # for the deploy script");
    mixed.mixed = true;
    Clip nothingToClean = secret("ghp_••••", "no key in here at all");
    nothingToClean.mixed = true;
    show({mixed, nothingToClean});

    // The clip has no key to remove, so nothing is said.
    list->press(rowOf(nothingToClean), Action::copyClean);
    EXPECT_EQ(toast(), QString());
    list->press(rowOf(mixed), Action::copyClean);
    EXPECT_EQ(toast(), QStringLiteral("Copied without the keys"));
    // The clipboard holds the text with the key taken out.
    EXPECT_EQ(board.string()->find(key), std::string::npos);
}

TEST_F(ClipListTest, MenuActionsChangeTheHistory) {
    const auto shown = show({secret(), secret()});
    const Clip& once = shown[0];
    const Clip& revealed = shown[1];
    triggerMenu(once, QStringLiteral("Wipe after one paste"));
    EXPECT_TRUE(app.log().find(once.id)->once);
    refresh();
    // Index 2 of a secret's menu is the wipe item, which now reads "Keep after pasting".
    EXPECT_EQ(menu(once)[2], QStringLiteral("Keep after pasting"));
    triggerMenu(once, QStringLiteral("Keep after pasting"));
    EXPECT_FALSE(app.log().find(once.id)->once);

    app.ui().reveal(revealed.id);
    triggerMenu(revealed, QStringLiteral("Delete"));
    EXPECT_FALSE(app.log().find(revealed.id));
    // Deleting a revealed clip also drops it from the set of revealed clips.
    EXPECT_FALSE(app.ui().revealed().contains(revealed.id));

    // A row whose clip left the history does nothing.
    list->press(rowOf(revealed), Action::pin);
    EXPECT_FALSE(app.log().find(revealed.id));
}

TEST_F(ClipListTest, AccessibilityNamesRowsAndShownButtons) {
    const Clip plain = show({text("plain text")})[0];
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::List);
    // One accessible child per row, named by its title and described by its subline.
    ASSERT_EQ(access->childCount(), 1);
    EXPECT_EQ(access->child(0)->text(QAccessible::Name), QStringLiteral("plain text"));
    EXPECT_EQ(access->child(0)->text(QAccessible::Description), QStringLiteral("Notes · ") + time(plain));

    hover(plain);
    // Hovering adds the row's three buttons after the row: the row is 0, then Copy is 1, Pin 2 and
    // Delete 3.
    ASSERT_EQ(access->childCount(), 4);
    QAccessibleInterface* pin = access->child(2);
    EXPECT_EQ(pin->role(), QAccessible::Button);
    EXPECT_EQ(pin->text(QAccessible::Name), QStringLiteral("Pin"));
    pin->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(app.log().find(plain.id)->pinned);
}

TEST_F(ClipListTest, KeysMoveTheCurrentRowAndCopyIt) {
    app.preferences().setAskToShow(false);
    const auto shown = show({text("older"), text("newer")});
    list->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(list, &down);
    // With no current row, the first Down makes row 0, the newest, current; the second moves to
    // row 1, the older clip.
    EXPECT_EQ(list->hoveredRow(), 0u);
    QApplication::sendEvent(list, &down);
    EXPECT_EQ(list->hovered(), shown[0].id);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return copies the current row; a plain clip toasts "Copied".
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(board.string(), std::optional<std::string>("older"));
    EXPECT_EQ(toast(), QStringLiteral("Copied"));
}

// A row's menu is a window of its own, drawn in the list's palette, day or
// night, from its first paint.
TEST_F(ClipListTest, TheRowsMenuTakesTheListsPalette) {
    const auto shown = show({text("words")});
    for (const Theme theme : {Theme::night, Theme::day}) {
        SCOPED_TRACE(theme.dark ? "night" : "day");
        // The theme is set on the root before each menu is made, so the menu has the right palette
        // from the start.
        kit::KitRoot::set(root, theme);
        const std::unique_ptr<QMenu> menu(list->menu(0));
        EXPECT_EQ(menu->palette().color(QPalette::Window), theme.bg());
        EXPECT_EQ(menu->palette().color(QPalette::WindowText), theme.ink());
    }
}

// The row's menu opens from the keyboard too, at the current row, or the
// first when none is current.
TEST_F(ClipListTest, TheMenuKeyAndShiftF10OpenTheCurrentRowsMenu) {
    const auto shown = show({text("older"), text("newer")});
    // Made the active window so the key clicks reach the list and a popup can open.
    QApplication::setActiveWindow(&root);
    list->setFocus(Qt::TabFocusReason);
    // Opens the menu with `key` and deletes the clip it is for.
    const auto deleteBy = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(list, key, modifiers);
        // The popup the key opened, if any; without one, the lambda reports false.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return false;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Delete")) action->trigger();
        // Closed and events processed so no popup is left before the next key.
        menu->close();
        QApplication::processEvents();
        refresh();
        return true;
    };
    // No row is current: the first, the newest, becomes it.
    ASSERT_TRUE(deleteBy(Qt::Key_Menu, Qt::NoModifier));
    EXPECT_FALSE(app.log().find(shown[1].id));
    EXPECT_TRUE(app.log().find(shown[0].id));
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "F10 alone is no menu key";
    // After the delete and refresh, Shift+F10 opens the menu of the one row left, shown[0].
    ASSERT_TRUE(deleteBy(Qt::Key_F10, Qt::ShiftModifier));
    EXPECT_FALSE(app.log().find(shown[0].id));
}

} // namespace
} // namespace mulvo::test
