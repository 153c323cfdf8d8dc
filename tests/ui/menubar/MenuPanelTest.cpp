#include "ui/menubar/MenuPanel.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "CardFixture.h"
#include "store/ClipLog.h"
#include "support/RingPixels.h"
#include "ui/kit/Tween.h"
#include "ui/menubar/CutLabel.h"
#include "ui/menubar/StatusBar.h"
#include "watch/PickerShortcut.h"
#include "watch/Preferences.h"

namespace mulvo::test {
namespace {

class MenuPanelTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        makeRoot();
    }
    void makeRoot() {
        root = std::make_unique<MenuPanelRoot>(
            app->clipParts(), scheme,
            MenuPanel::Actions{[this] { ++opened; }, [this] { ++picked; }, [this] { ++closed; }});
        root->show();
    }
    MenuPanel& panel() const { return root->panel(); }

    // A clip of `kind` dated `ago` seconds back, added to the history.
    void addClip(double ago, bool secret, const std::string& text = "plain words") {
        Clip clip;
        clip.id = Uuid::random();
        clip.date = Date(clock.now()) - Seconds(ago);
        clip.text = text;
        if (secret) clip.secretKind = "GitHub token";
        (void)app->log().add(clip);
        app->watcher().changed();
    }

    QString status() const { return panel().findChild<CutLabel*>("status")->text(); }
    std::vector<QString> rows() const {
        std::vector<QString> titles;
        for (const auto* row : panel().findChildren<MenuRow*>()) titles.push_back(row->text());
        return titles;
    }
    bool saysEmpty() const {
        const auto* empty = panel().findChild<QLabel*>("empty");
        return empty && empty->text() == "Nothing copied yet.";
    }
    bool noticeShown() const { return panel().findChild<QWidget*>("notice")->isVisible(); }
    QAbstractButton* button(const QString& text) const {
        for (auto* button : panel().findChildren<QAbstractButton*>())
            if (button->text() == text) return button;
        return nullptr;
    }

    std::unique_ptr<MenuPanelRoot> root;
    int opened = 0;
    int picked = 0;
    int closed = 0;
};

TEST_F(MenuPanelTest, SaysWhatWasHushedTodayAndListsTheSixNewestCopies) {
    const struct {
        const char* name;
        std::vector<std::pair<double, bool>> clips; // seconds ago, secret
        const char* status;
        std::size_t rows;
    } cases[] = {
        {"an empty history", {}, "Listening quietly", 0},
        {"secrets of yesterday only", {{86400, true}, {90000, true}}, "Listening quietly", 2},
        {"one secret and two plain texts today", {{300, true}, {200, false}, {100, false}}, "1 secret hushed today", 3},
        {"three secrets today", {{300, true}, {200, true}, {100, true}}, "3 secrets hushed today", 3},
        {"eight copies",
         {{8, false}, {7, false}, {6, false}, {5, false}, {4, false}, {3, false}, {2, false}, {1, false}},
         "Listening quietly",
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->log().removeAll(false);
        app->watcher().changed();
        int n = 0;
        for (const auto& [ago, secret] : c.clips) addClip(ago, secret, "copy " + std::to_string(n++));
        EXPECT_EQ(status(), c.status);
        const std::vector<QString> listed = rows();
        ASSERT_EQ(listed.size(), c.rows);
        // Newest first: the last ones added; a secret goes by its kind.
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const std::size_t added = c.clips.size() - 1 - i;
            EXPECT_EQ(listed[i].toStdString(),
                      c.clips[added].second ? "GitHub token" : "copy " + std::to_string(added));
        }
        EXPECT_EQ(saysEmpty(), c.clips.empty());
        EXPECT_FALSE(noticeShown());
    }
}

TEST_F(MenuPanelTest, TheNoticeBlockComesWithANoticeAndGoesWithTheWipe) {
    EXPECT_FALSE(noticeShown());
    copySecret();
    ASSERT_TRUE(noticeShown());
    EXPECT_EQ(panel().findChild<QLabel*>("noticeText")->text().toStdString(),
              app->watcher().hidden()->kind + " is on the clipboard now");
    button("Wipe now")->click();
    EXPECT_FALSE(app->watcher().hidden());
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(closed, 0);
}

// A copy made after the hushed one is the user's: "Wipe now" leaves it, and
// the panel stops saying the key is on the clipboard once the watcher sees it.
TEST_F(MenuPanelTest, WipeNowSparesALaterCopyAndTheNoticeGoesWithTheKey) {
    copySecret();
    ASSERT_TRUE(noticeShown());
    board.copy({{std::string(PasteboardType::plainText), "a later line"}});
    button("Wipe now")->click();
    EXPECT_EQ(board.string(), "a later line");
    EXPECT_FALSE(noticeShown());

    copySecret();
    ASSERT_TRUE(noticeShown());
    board.copy({{std::string(PasteboardType::plainText), "another line"}});
    clock.advance(Seconds(0.1));
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(board.string(), "another line");
}

TEST_F(MenuPanelTest, ARowCopiesBackAndClosesOnlyWhenTheCopyWentThrough) {
    copySecret();
    addClip(1, false, "plain words");
    ASSERT_TRUE(app->preferences().askToShow());
    const auto row = [&](bool secret) {
        for (auto* each : panel().findChildren<MenuRow*>())
            if ((each->text() == "plain words") != secret) return each;
        return static_cast<MenuRow*>(nullptr);
    };
    const std::int64_t before = board.changeCount();

    // The secret asks for the password first; refused, the panel stays.
    row(true)->click();
    ASSERT_EQ(auth.pending(), 1U);
    EXPECT_TRUE(panel().copying());
    auth.answer(OwnerAuthAnswer::Outcome::refused);
    EXPECT_FALSE(panel().copying());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(board.changeCount(), before);

    row(true)->click();
    auth.answer(OwnerAuthAnswer::Outcome::passed);
    EXPECT_EQ(closed, 1);
    row(false)->click();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(board.data(PasteboardType::plainText), "plain words");
}

TEST_F(MenuPanelTest, TabGoesRoundTheButtonsAndRowsInReadingOrderShowingTheRing) {
    copySecret();
    addClip(1, false, "plain words");
    QApplication::setActiveWindow(root.get());
    const QString find = panel().findChild<QAbstractButton*>("find")->text();
    const QString secret = QString::fromStdString(app->log().clips()[1].title());
    const std::vector<QString> expected = {"Wipe now", "plain words", secret, "Open Mulvo", find, "Quit"};
    // The keys come to the panel itself, as the grab sends them.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
        QTest::keyClick(&panel(), key, held);
        return dynamic_cast<kit::KitButton*>(QApplication::focusWidget());
    };

    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(brightness == Brightness::dark ? "night" : "day");
        scheme.set(brightness);
        const Theme t = app->ui().theme(brightness);
        std::vector<QString> reached;
        kit::KitButton* before = nullptr;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            kit::KitButton* stop = press(Qt::Key_Tab);
            ASSERT_NE(stop, nullptr);
            reached.push_back(stop->text());
            EXPECT_TRUE(stop->showsFocus());
            // Down the card, and left to right along a line.
            if (before) {
                const QPoint was = before->mapTo(&panel(), QPoint()), now = stop->mapTo(&panel(), QPoint());
                EXPECT_TRUE(now.y() > was.y() || (now.y() == was.y() && now.x() > was.x()))
                    << reached.back().toStdString();
            }
            before = stop;
            const int lit = ringPixels(*stop, t);
            stop->clearFocus();
            EXPECT_GT(lit, ringPixels(*stop, t) + 20) << reached.back().toStdString();
            stop->setFocus(Qt::TabFocusReason);
        }
        EXPECT_EQ(reached, expected);
        // Round again from the top, and back with Shift+Tab.
        EXPECT_EQ(press(Qt::Key_Tab)->text(), expected.front());
        EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier)->text(), expected.back());
        EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier)->text(), expected[expected.size() - 2]);
        QApplication::focusWidget()->clearFocus();
    }

    // A row keeps the focus when the rows are made again for a new copy.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    addClip(0.5, false, "newer words");
    ASSERT_NE(dynamic_cast<kit::KitButton*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(dynamic_cast<kit::KitButton*>(QApplication::focusWidget())->text(), "plain words");
    EXPECT_TRUE(dynamic_cast<kit::KitButton*>(QApplication::focusWidget())->showsFocus());

    // The wipe button gone with the notice, Tab goes on from the top.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(dynamic_cast<kit::KitButton*>(QApplication::focusWidget())->text(), "Wipe now");
    press(Qt::Key_Space);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(press(Qt::Key_Tab)->text(), "plain words");

    // A panel shown again starts with nothing chosen.
    root->hide();
    root->show();
    QApplication::setActiveWindow(root.get());
    EXPECT_EQ(press(Qt::Key_Tab)->text(), "newer words");
}

TEST_F(MenuPanelTest, TheFocusAnOpeningGivesShowsNothingAndTabRingsTheTopFirst) {
    copySecret();
    addClip(1, false, "plain words");
    ASSERT_TRUE(noticeShown());
    // The stop the window's activation focuses at the next opening: the top
    // one itself, or one that Tab had reached when the panel last hid.
    for (const char* given : {"Wipe now", "Open Mulvo"}) {
        SCOPED_TRACE(given);
        auto* stop = dynamic_cast<kit::KitButton*>(button(given));
        ASSERT_NE(stop, nullptr);
        QApplication::setActiveWindow(root.get());
        stop->setFocus(Qt::TabFocusReason);
        root->hide();
        root->show();
        QApplication::setActiveWindow(root.get());
        stop->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), stop);
        EXPECT_FALSE(stop->showsFocus());
        QTest::keyClick(&panel(), Qt::Key_Return);
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(noticeShown());

        QTest::keyClick(&panel(), Qt::Key_Tab);
        auto* first = dynamic_cast<kit::KitButton*>(QApplication::focusWidget());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(), "Wipe now");
        EXPECT_TRUE(first->showsFocus());
    }
}

TEST_F(MenuPanelTest, SpaceAndReturnPressTheChosenOneAndEscapeCloses) {
    addClip(1, false, "plain words");
    QApplication::setActiveWindow(root.get());
    const struct {
        const char* name;
        Qt::Key key;
        int tabs; // to the stop pressed
        int opened, picked, closed;
        bool copies = false;
    } cases[] = {
        {"Space on Open Mulvo", Qt::Key_Space, 2, 1, 0, 0},
        {"Return on Find", Qt::Key_Return, 3, 0, 1, 0},
        {"Enter on the row", Qt::Key_Enter, 1, 0, 0, 1, true},
        {"Space with nothing chosen", Qt::Key_Space, 0, 0, 0, 0},
        {"Escape on a row", Qt::Key_Escape, 1, 0, 0, 1},
        {"Escape with nothing chosen", Qt::Key_Escape, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        opened = picked = closed = 0;
        for (int i = 0; i < c.tabs; ++i) QTest::keyClick(&panel(), Qt::Key_Tab);
        QTest::keyClick(&panel(), c.key);
        // A held key acts once.
        QKeyEvent repeat(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&panel(), &repeat);
        EXPECT_EQ(std::tie(opened, picked, closed), std::tie(c.opened, c.picked, c.closed));
        if (c.copies) {
            EXPECT_EQ(board.data(PasteboardType::plainText), "plain words");
        }
    }
}

TEST_F(MenuPanelTest, TheButtonsOpenFindWithTheShortcutOfTheMomentAndQuit) {
    const auto find = [&] { return panel().findChild<QAbstractButton*>("find")->text().toStdString(); };
    EXPECT_EQ(find(), "Find " + PickerShortcuts::text(app->preferences().shortcut()));
    app->preferences().setShortcut(PickerShortcut::shiftCommandV);
    EXPECT_EQ(find(), "Find " + PickerShortcuts::text(PickerShortcut::shiftCommandV));
    button("Open Mulvo")->click();
    panel().findChild<QAbstractButton*>("find")->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(picked, 1);
    EXPECT_NE(button("Quit"), nullptr);
}

TEST_F(MenuPanelTest, DrawsTheRoundedCardInEitherPalette) {
    copySecret();
    addClip(120, false, "https://example.com/a/long/address/that/goes/on/and/on/and/on");
    addClip(30, false, "plain words");
    // The newest row holds the keyboard's focus, as after two Tabs.
    QApplication::setActiveWindow(root.get());
    QTest::keyClick(&panel(), Qt::Key_Tab);
    QTest::keyClick(&panel(), Qt::Key_Tab);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        scheme.set(brightness);
        const Theme t = app->ui().theme(brightness);
        kit::finishTweens(*root);
        QImage picture(MenuPanel::size * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::transparent);
        panel().render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        if (const char* pictures = std::getenv("MULVO_MENU_PICTURES"))
            picture.save(QString(pictures) + (brightness == Brightness::dark ? "/menu-night.png" : "/menu-day.png"));
        EXPECT_EQ(picture.pixelColor(2 * 160, 2 * 300).rgb(), t.card().rgb());
        EXPECT_EQ(picture.pixelColor(2 * 160, 0).rgb(), t.line().rgb());
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        for (const auto* row : panel().findChildren<MenuRow*>())
            EXPECT_LE(row->geometry().right(), MenuPanel::size.width() - 16);
    }
}

// Six copies under a notice need more than the panel's 380: the panel grows,
// and no row, badge or notice is cut.
TEST_F(MenuPanelTest, SixCopiesAndANoticeKeepTheirSizeAndThePanelGrows) {
    std::vector<QSize> sizes;
    QObject::connect(&panel(), &MenuPanel::sizeChanged, [&](QSize size) { sizes.push_back(size); });
    for (int i = 0; i < 5; ++i) addClip(60.0 * (10 - i), false, "plain words " + std::to_string(i));
    EXPECT_EQ(panel().height(), MenuPanel::size.height()) << "five copies and no notice fit";
    copySecret("");
    ASSERT_TRUE(noticeShown());
    root->adjustSize();
    EXPECT_GT(panel().height(), MenuPanel::size.height());
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), panel().geometry().size());
    EXPECT_EQ(panel().width(), MenuPanel::size.width());

    const auto rows = panel().findChildren<MenuRow*>();
    ASSERT_EQ(rows.size(), 6);
    for (const MenuRow* row : rows) {
        EXPECT_EQ(row->height(), row->sizeHint().height());
        for (const QWidget* part : row->findChildren<QWidget*>()) {
            EXPECT_GE(part->geometry().top(), 0);
            EXPECT_LE(part->geometry().bottom(), row->height() - 1 - 6)
                << "the badge and the texts lie whole in the row";
        }
    }
    const auto* notice = panel().findChild<QLabel*>("noticeText");
    EXPECT_EQ(notice->text(), "GitHub token is on the clipboard now");
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width())) << "the notice wraps and is never cut";
    const QAbstractButton* quit = button("Quit");
    EXPECT_LE(quit->geometry().bottom(), panel().height() - 1 - 16);

    savePictures("MULVO_MENU_PICTURES", panel(), *root, scheme, "menu-six");

    // The wipe takes the notice away: the panel is its own size again.
    app->watcher().clearNow();
    EXPECT_EQ(panel().height(), MenuPanel::size.height());
}

TEST(StatusBarPlacement, HangsUnderTheIconOrStandsAboveItInsideTheScreen) {
    const QRect large(0, 0, 1920, 1200);
    // 1600 x 1000 at scale 2, the tray 16 points high.
    const QRect small(0, 0, 800, 500);
    const struct {
        const char* name;
        QRect frame;
        QRect icon;
        QRect available;
        QRect panel;
    } cases[] = {
        {"a top tray", large, {900, 4, 24, 24}, {0, 32, 1920, 1168}, {752, 34, 320, 380}},
        {"a bottom tray", large, {900, 1172, 24, 24}, {0, 0, 1920, 1168}, {752, 1172 - 6 - 380, 320, 380}},
        {"at the right edge, a margin off it", large, {1900, 4, 24, 24}, {0, 32, 1920, 1168}, {1592, 34, 320, 380}},
        {"at the left edge, a margin off it", large, {0, 1172, 24, 24}, {0, 0, 1920, 1168}, {8, 786, 320, 380}},
        {"a short screen, a top tray", small, {780, 2, 12, 12}, {0, 16, 800, 484}, {472, 20, 320, 380}},
        {"a short screen, a bottom tray", small, {780, 486, 12, 12}, {0, 0, 800, 484}, {472, 100, 320, 380}},
        {"too short for it: the top stays on screen", small, {780, 486, 12, 12}, {0, 0, 800, 300}, {472, 8, 320, 380}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusBar::panelFrame(c.icon, c.frame, c.available), c.panel);
    }
}

} // namespace
} // namespace mulvo::test
