#include "app/Paster.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>
#include <gtest/gtest.h>

#include "KeyboardSession.h"
#include "platform/linux/x11/XTestPaster.h"
#include "platform/linux/x11/XcbConnection.h"
#include "support/ServerHandled.h"

namespace mulvo {
namespace {

using test::KeyboardSession;
using test::waitUntil;

// The modifiers of each V key press that reaches a widget.
class VPresses final : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->nativeScanCode() == KeyboardSession::keyV) modifiers.push_back(key->modifiers());
        }
        return QObject::eventFilter(target, event);
    }
    std::vector<Qt::KeyboardModifiers> modifiers;
};

class PasterX11Test : public testing::Test {
protected:
    void SetUp() override { KeyboardSession::layout({"us"}); }

    // A text field of this process with the keyboard focus. The window
    // manager focuses a new window as it maps it, before it reads the
    // activation Qt asked for then; it would move the focus back to the field
    // when it does, so a test that moves it away waits for that first.
    void focusField() {
        field.installEventFilter(&presses);
        field.show();
        field.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return field.hasFocus() && field.isActiveWindow(); }));
        ASSERT_TRUE(test::windowManagerHandled());
    }

    std::uint32_t fieldWindow() const { return static_cast<std::uint32_t>(field.window()->winId()); }

    XTestPaster display;
    Paster paster{display};
    KeyboardSession session;
    QLineEdit field;
    VPresses presses;
};

TEST_F(PasterX11Test, TheKeyOfVFollowsTheLayout) {
    const std::pair<QStringList, int> layouts[] = {{{"us"}, 55}, {{"us", "dvorak"}, 60}, {{"ru"}, -1}};
    for (const auto& [layout, key] : layouts) {
        SCOPED_TRACE(layout.join(' ').toStdString());
        KeyboardSession::layout(layout);
        EXPECT_EQ(paster.keyCode(U'v', -1), key);
    }
    KeyboardSession::layout({"us"});
    // A second key that types v, below the first: the lower one wins.
    test::runOutside("xmodmap", {"-e", "keycode 10 = v V"});
    EXPECT_EQ(paster.keyCode(U'v', -1), 10);
    // A dead key types nothing on its own.
    test::runOutside("xmodmap", {"-e", "keycode 10 = dead_acute"});
    EXPECT_EQ(paster.keyCode(U'\u00b4', -1), -1);
}

TEST_F(PasterX11Test, TheFocusedFieldReceivesTheClipboard) {
    focusField();
    QGuiApplication::clipboard()->setText("pasted for you");
    ASSERT_TRUE(paster.allowed());
    EXPECT_TRUE(paster.pressCommandV(fieldWindow()));
    EXPECT_TRUE(waitUntil([&] { return field.text() == "pasted for you"; }));
    ASSERT_EQ(presses.modifiers.size(), 1U);
    EXPECT_EQ(presses.modifiers[0], Qt::ControlModifier);
}

TEST_F(PasterX11Test, AHeldShiftIsLiftedForThePasteAndDownAgainAfter) {
    focusField();
    QGuiApplication::clipboard()->setText("no shift");
    KeyboardSession::xdotool({"keydown", "shift"});
    ASSERT_TRUE(session.isDown(KeyboardSession::keyShift));

    EXPECT_TRUE(paster.pressCommandV(fieldWindow()));
    EXPECT_TRUE(waitUntil([&] { return field.text() == "no shift"; }));
    ASSERT_EQ(presses.modifiers.size(), 1U);
    EXPECT_EQ(presses.modifiers[0], Qt::ControlModifier);
    EXPECT_TRUE(session.isDown(KeyboardSession::keyShift));
    KeyboardSession::xdotool({"keyup", "shift"});
}

// Another client that takes the keyboard, as a popup does, and keeps what it gets.
class KeyboardThief {
public:
    KeyboardThief() {
        const XcbReply<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
            x_.get(),
            xcb_grab_keyboard(x_.get(), 0, x_.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        holds = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    }
    ~KeyboardThief() {
        xcb_ungrab_keyboard(x_.get(), XCB_CURRENT_TIME);
        xcb_flush(x_.get());
    }
    KeyboardThief(const KeyboardThief&) = delete;
    KeyboardThief& operator=(const KeyboardThief&) = delete;
    // The key presses sent to it before this call.
    int presses() {
        // A round trip: whatever was sent to it earlier arrived before the reply.
        std::free(xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) ++presses_;
            std::free(event);
        }
        return presses_;
    }

    bool holds = false;

private:
    XcbConnection x_;
    int presses_ = 0;
};

TEST_F(PasterX11Test, NoKeysGoOutWhileAnotherClientHoldsTheKeyboardOrTheFocusIsElsewhere) {
    focusField();
    QGuiApplication::clipboard()->setText("for the field alone");
    {
        KeyboardThief thief;
        ASSERT_TRUE(thief.holds);
        EXPECT_FALSE(paster.pressCommandV(fieldWindow()));
        EXPECT_EQ(thief.presses(), 0);
    }
    // The keys are for a window other than the one with the focus.
    QWindow other;
    other.create();
    EXPECT_FALSE(paster.pressCommandV(static_cast<std::uint32_t>(other.winId())));
    // A key typed after it arrives after anything it sent.
    KeyboardSession::xdotool({"type", "x"});
    ASSERT_TRUE(waitUntil([&] { return field.text().endsWith(QLatin1Char('x')); }));
    EXPECT_EQ(field.text(), "x");
    EXPECT_TRUE(presses.modifiers.empty());
}

// Another client's window made inside the target and given the focus, as the
// picker closes: the keys are for the target's own windows only.
TEST_F(PasterX11Test, NoKeysGoToAWindowAnotherClientMadeInsideTheTarget) {
    focusField();
    QGuiApplication::clipboard()->setText("for the field alone");
    XcbConnection intruder;
    xcb_connection_t* c = intruder.get();
    const xcb_window_t inside = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, inside, fieldWindow(), 0, 0, 40, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(c, inside);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, inside, XCB_CURRENT_TIME);
    const auto focused = [&] {
        const XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return focus && focus->focus == inside;
    };
    ASSERT_TRUE(waitUntil(focused));

    EXPECT_FALSE(paster.pressCommandV(fieldWindow()));
    // A round trip: whatever was sent to it earlier arrived before the reply.
    ASSERT_TRUE(focused());
    int received = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) ++received;
        std::free(event);
    }
    EXPECT_EQ(received, 0);
    EXPECT_TRUE(presses.modifiers.empty());
}

} // namespace
} // namespace mulvo
