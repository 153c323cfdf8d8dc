#include "app/Paster.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "KeyboardSession.h"
#include "platform/linux/x11/XTestPaster.h"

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

    // A text field of this process with the keyboard focus.
    void focusField() {
        field.installEventFilter(&presses);
        field.show();
        field.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return field.hasFocus() && field.isActiveWindow(); }));
    }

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
    paster.pressCommandV();
    EXPECT_TRUE(waitUntil([&] { return field.text() == "pasted for you"; }));
    ASSERT_EQ(presses.modifiers.size(), 1U);
    EXPECT_EQ(presses.modifiers[0], Qt::ControlModifier);
}

TEST_F(PasterX11Test, AHeldShiftIsLiftedForThePasteAndDownAgainAfter) {
    focusField();
    QGuiApplication::clipboard()->setText("no shift");
    KeyboardSession::xdotool({"keydown", "shift"});
    ASSERT_TRUE(session.isDown(KeyboardSession::keyShift));

    paster.pressCommandV();
    EXPECT_TRUE(waitUntil([&] { return field.text() == "no shift"; }));
    ASSERT_EQ(presses.modifiers.size(), 1U);
    EXPECT_EQ(presses.modifiers[0], Qt::ControlModifier);
    EXPECT_TRUE(session.isDown(KeyboardSession::keyShift));
    KeyboardSession::xdotool({"keyup", "shift"});
}

} // namespace
} // namespace mulvo
