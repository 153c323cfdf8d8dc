#include "ui/menubar/PickerController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "PickerFixture.h"
#include "platform/Pasteboard.h"
#include "support/FakeActiveWindowWatch.h"
#include "support/FakePointerWatch.h"
#include "ui/menubar/OpenRow.h"
#include "ui/menubar/PickerList.h"
#include "watch/Preferences.h"

namespace mulvo::test {
namespace {

constexpr std::uint32_t target = 0x1a00007;

class PickerControllerTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        workspace.active = target;
        const PickerController::Services services{paster,  shortcutGrab, pointer, windows,   workspace,
                                                  entries, scheme,       clock,   thumbnails};
        picker_ = std::make_unique<PickerController>(app->clipParts(), services);
        app->preferences().setAskToShow(false);
    }
    void TearDown() override { picker_.reset(); }

    // Sends a key to the open picker; true when the picker used it.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 keyCode = 0) {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, keyCode, 0, 0);
        return picker_->key(event);
    }
    std::string clipboard() { return board.data(PasteboardType::plainText).value_or("(nothing)"); }
    std::string highlighted() {
        const Clip* clip = picker_->model().selectedClip();
        return clip ? clip->title() : "(none)";
    }
    std::string toast() { return app->ui().toast().value_or("(none)"); }
    // What happened after a choice: the clipboard, the keys typed, the toast.
    void afterPaste() { clock.advance(PickerController::pasteDelay); }

    std::optional<std::uint32_t>& active = workspace.active;
    FakePointerWatch pointer;
    FakeActiveWindowWatch windows;
    std::unique_ptr<PickerController> picker_;
};

TEST_F(PickerControllerTest, KeysOnNoResultsAreUsedAndDoNothing) {
    notes(2);
    picker_->open();
    picker_->model().setQuery("nothing here");
    const std::string before = clipboard();
    for (auto [key, modifiers] :
         std::vector<std::pair<int, Qt::KeyboardModifiers>>{{Qt::Key_Return, Qt::NoModifier},
                                                            {Qt::Key_Enter, Qt::KeypadModifier},
                                                            {Qt::Key_Backspace, Qt::ControlModifier}})
        EXPECT_TRUE(press(key, modifiers)) << key;
    EXPECT_FALSE(press(Qt::Key_P, Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::Key_1, Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::Key_Backspace));
    EXPECT_FALSE(press(Qt::Key_A));
    EXPECT_EQ(clipboard(), before);
    EXPECT_EQ(app->log().clips().size(), 2u);
    EXPECT_TRUE(picker_->isOpen());
}

TEST_F(PickerControllerTest, KeyTable) {
    const struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keyCode;
        bool used;
        bool open;
        std::string pasted; // the clipboard after the key
        std::string selected;
    } cases[] = {
        {"Ctrl+3 with two results goes to the field", Qt::Key_3, Qt::ControlModifier, 0, false, true, "", "Note 2"},
        {"Ctrl+1 chooses the first", Qt::Key_1, Qt::ControlModifier, 0, true, false, "Note 1", "Note 2"},
        {"Return with Shift chooses the selected", Qt::Key_Return, Qt::ShiftModifier, 0, true, false, "Note 2",
         "Note 2"},
        {"Escape with Ctrl closes", Qt::Key_Escape, Qt::ControlModifier, 0, true, false, "", "Note 2"},
        {"Escape with Alt closes", Qt::Key_Escape, Qt::AltModifier, 0, true, false, "", "Note 2"},
        {"the picker's shortcut closes", Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, 55, true, false, "",
         "Note 2"},
        {"Ctrl+V alone goes to the field", Qt::Key_V, Qt::ControlModifier, 55, false, true, "", "Note 2"},
        {"Down moves", Qt::Key_Down, Qt::NoModifier, 0, true, true, "", "Note 2"},
        {"Up moves", Qt::Key_Up, Qt::NoModifier, 0, true, true, "", "Note 1"},
    };
    app->preferences().setPasteDirectly(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->log().removeAll(false);
        notes(2);
        board.copy({{std::string(PasteboardType::plainText), ""}});
        picker_->open();
        picker_->model().moveDown();
        if (c.key == Qt::Key_Down) picker_->model().moveUp();
        EXPECT_EQ(press(c.key, c.modifiers, c.keyCode), c.used);
        EXPECT_EQ(picker_->isOpen(), c.open);
        EXPECT_EQ(clipboard(), c.pasted);
        if (c.open) {
            EXPECT_EQ(highlighted(), c.selected);
        }
    }
}

TEST_F(PickerControllerTest, TheShortcutIsTheKeyTheGrabHoldsWhicheverLetterItTypes) {
    const struct Case {
        const char* name;
        std::uint32_t grabbed;
        int vKey; // the key that types "v" on the layout
        int key;
        quint32 keyCode;
        bool closes;
    } cases[] = {
        {"Dvorak's K on the grabbed key", 55, 60, Qt::Key_K, 55, true},
        {"Dvorak's V, on the US full stop", 55, 60, Qt::Key_V, 60, false},
        {"a keymap that numbers the keys otherwise", 47, 55, Qt::Key_V, 47, true},
        {"the US V key on that keymap", 47, 55, Qt::Key_V, 55, false},
    };
    notes(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shortcutGrab.key = c.grabbed;
        synthesis.layout[U'v'] = c.vKey;
        picker_->open();
        EXPECT_EQ(press(c.key, Qt::ControlModifier | Qt::AltModifier, c.keyCode), c.closes);
        EXPECT_EQ(picker_->isOpen(), !c.closes);
        picker_->close();
    }
}

TEST_F(PickerControllerTest, PinAndDeleteActOnTheSelectedCopy) {
    notes(5);
    picker_->open();
    picker_->model().moveDown();
    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(clip("Note 2").pinned);
    EXPECT_EQ(picker_->model().selectedClip()->title(), "Note 2");
    EXPECT_EQ(picker_->model().selectedIndex(), 0u);

    for (int i = 0; i < 5; ++i) picker_->model().moveDown();
    EXPECT_EQ(picker_->model().selectedClip()->title(), "Note 5");
    EXPECT_TRUE(press(Qt::Key_Backspace, Qt::ControlModifier));
    EXPECT_EQ(app->log().clips().size(), 4u);
    EXPECT_EQ(picker_->model().selectedClip()->title(), "Note 4");
    EXPECT_EQ(picker_->model().selectedIndex(), 3u);
}

TEST_F(PickerControllerTest, OpeningTwiceStillActsOncePerKey) {
    notes(3);
    picker_->open();
    picker_->open();
    EXPECT_TRUE(picker_->isOpen());
    QWidget* field = picker_->window()->findChild<QWidget*>("search");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &down);
    EXPECT_EQ(highlighted(), "Note 2");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    afterPaste();
    EXPECT_EQ(clipboard(), "Note 2");
    EXPECT_EQ(synthesis.journal, std::vector<std::string>{"Ctrl+55"});
    EXPECT_FALSE(picker_->isOpen());
}

TEST_F(PickerControllerTest, PreparedUnseenTheFirstOpeningUsesTheRowMadeAheadUnlessTheHistoryMoved) {
    notes(3);
    picker_->prepare();
    ASSERT_NE(picker_->window(), nullptr);
    EXPECT_FALSE(picker_->isOpen());
    EXPECT_FALSE(picker_->window()->isVisible());
    EXPECT_FALSE(picker_->window()->testAttribute(Qt::WA_DontShowOnScreen));
    EXPECT_EQ(picker_->model().opened(), 0);
    const auto* list = picker_->window()->findChild<PickerList*>();
    const QPointer<OpenRow> ahead = list->openRow();
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->clip().title(), "Note 1");

    // Nothing changed: the first opening shows what was made ahead.
    picker_->open();
    EXPECT_TRUE(picker_->window()->isVisible());
    EXPECT_EQ(list->openRow(), ahead.data());
    EXPECT_EQ(picker_->model().opened(), 1);
    picker_->close();

    // A copy made after the preparing is the one the first opening shows.
    PickerController fresh(app->clipParts(),
                           {paster, shortcutGrab, pointer, windows, workspace, entries, scheme, clock, thumbnails});
    fresh.prepare();
    fill({text("Newer")});
    fresh.open();
    const auto* freshList = fresh.window()->findChild<PickerList*>();
    ASSERT_NE(freshList->openRow(), nullptr);
    EXPECT_EQ(freshList->openRow()->clip().title(), "Newer");
    EXPECT_EQ(fresh.model().selectedClip()->title(), "Newer");
    EXPECT_EQ(fresh.window()->findChild<QLineEdit*>("search")->text(), "");
}

TEST_F(PickerControllerTest, PastesOnlyIntoTheWindowItOpenedOver) {
    fill({secret("Password", "hunter2")});
    app->preferences().setAskToShow(true);
    picker_->open();
    EXPECT_TRUE(press(Qt::Key_Return));
    ASSERT_EQ(auth.pending(), 1u);
    // The password dialog takes the focus: the picker stays.
    pointer.press({});
    EXPECT_TRUE(picker_->isOpen());
    active = 0x2200001; // the window manager hands the focus elsewhere
    auth.answer(OwnerAuthAnswer::Outcome::passed);
    afterPaste();
    EXPECT_EQ(clipboard(), "hunter2");
    EXPECT_TRUE(synthesis.journal.empty());
    EXPECT_EQ(toast(), "Copied");
    EXPECT_FALSE(picker_->isOpen());
}

// The window manager's word is not enough: a popup that took the keyboard as
// the picker closed gets no keys.
TEST_F(PickerControllerTest, PastesNothingWhenAnotherWindowHasTheKeyboard) {
    fill({secret("Password", "hunter2")});
    picker_->open();
    synthesis.focus = *active + 1;
    EXPECT_TRUE(press(Qt::Key_Return));
    afterPaste();
    EXPECT_EQ(clipboard(), "hunter2");
    EXPECT_TRUE(synthesis.journal.empty());
    EXPECT_EQ(toast(), "Copied");
}

TEST_F(PickerControllerTest, ClosesWhenAnotherWindowBecomesActive) {
    fill({secret("Password", "hunter2")});
    picker_->open();
    // The window manager restating the window the picker opened over.
    windows.activate(target);
    EXPECT_TRUE(picker_->isOpen());
    windows.activate(0x2200001);
    EXPECT_FALSE(picker_->isOpen());
    EXPECT_FALSE(windows.listened());

    // The password dialog becomes active, then a refusal hands the focus back.
    app->preferences().setAskToShow(true);
    picker_->open();
    EXPECT_TRUE(press(Qt::Key_Return));
    windows.activate(0x2400001);
    EXPECT_TRUE(picker_->isOpen());
    auth.answer(OwnerAuthAnswer::Outcome::refused);
    windows.activate(target);
    EXPECT_TRUE(picker_->isOpen());
    windows.activate(0);
    EXPECT_FALSE(picker_->isOpen());
}

TEST_F(PickerControllerTest, ATerminalGetsItsOwnPasteKeysOrNone) {
    notes(1);
    const struct {
        const char* name;
        AppIdentity app;
        std::vector<std::string> keys;
        std::string toast;
    } cases[] = {
        {"a terminal that pastes on Ctrl+Shift+V", {"Kitty", {}, {"kitty"}}, {"Ctrl+Shift+55"}, "(none)"},
        {"an app that is no terminal", {"Notes", {}, {"notes"}}, {"Ctrl+55"}, "(none)"},
        // The copy waits on the clipboard, and the shell gets no ^V.
        {"XTerm, which has no clipboard paste key", {"XTerm", {}, {"XTerm"}}, {}, PickerController::terminalToast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        synthesis.journal.clear();
        workspace.windows[target] = RunningApp{7, "/usr/bin/term", "term", c.app};
        picker_->open();
        EXPECT_TRUE(press(Qt::Key_Return));
        afterPaste();
        EXPECT_EQ(clipboard(), "Note 1");
        EXPECT_EQ(synthesis.journal, c.keys);
        EXPECT_EQ(toast(), c.toast);
    }
}

TEST_F(PickerControllerTest, FailuresKeepThePickerOrSayCopied) {
    fill({secret("Password", "hunter2"), text("Plain")});
    app->preferences().setAskToShow(true);
    picker_->open();
    const std::string before = clipboard();

    EXPECT_TRUE(press(Qt::Key_Return));
    auth.answer(OwnerAuthAnswer::Outcome::refused);
    EXPECT_TRUE(picker_->isOpen());
    EXPECT_EQ(clipboard(), before);
    EXPECT_EQ(toast(), "(none)");

    picker_->chooseClean(clip("Password"));
    EXPECT_TRUE(picker_->isOpen());
    EXPECT_EQ(toast(), "(none)");

    app->preferences().setPasteDirectly(false);
    picker_->model().moveDown();
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_FALSE(picker_->isOpen());
    EXPECT_EQ(clipboard(), "Plain");
    EXPECT_EQ(toast(), "Copied");
    afterPaste();
    EXPECT_TRUE(synthesis.journal.empty());
}

TEST_F(PickerControllerTest, OnceStaysSetWhenThePasswordIsRefused) {
    fill({secret("Password", "hunter2")});
    app->preferences().setAskToShow(true);
    picker_->open();
    QAbstractButton* once = nullptr;
    for (QAbstractButton* button : picker_->window()->findChildren<QAbstractButton*>())
        if (button->text() == "Once") once = button;
    ASSERT_TRUE(once);
    once->click();
    auth.answer(OwnerAuthAnswer::Outcome::refused);
    EXPECT_TRUE(clip("Password").once);
    EXPECT_TRUE(picker_->isOpen());
}

} // namespace
} // namespace mulvo::test
