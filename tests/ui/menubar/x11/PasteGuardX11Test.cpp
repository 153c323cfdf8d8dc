/*
 * Drives the paste guard on a live X server, with real keys typed by xdotool into a helper target
 * program or an xterm. A secret copied from outside is hushed by the watcher, and only then does
 * the key tap grab the paste keys, so each test calls hush before it types a paste. The fixture
 * wires a counting tap, an XTest paster, UI state and a pointer watch into one PasteGuard. It
 * keeps a second XCB connection of its own to probe the grab from outside. The tests check which
 * apps get the prompt, what each answer pastes and how often, and how the grab follows the layout.
 */
#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/Paster.h"
#include "app/UIState.h"
#include "platform/linux/x11/X11KeyTap.h"
#include "platform/linux/x11/X11PointerWatch.h"
#include "platform/linux/x11/XTestPaster.h"
#include "support/DesktopSupport.h"
#include "support/FakeColorScheme.h"
#include "support/LogCapture.h"
#include "support/PasteTarget.h"
#include "support/ServerWindow.h"
#include "support/X11Watcher.h"
#include "ui/menubar/KeyPanel.h"
#include "ui/menubar/PasteGuard.h"

namespace mulvo {
namespace {

using namespace std::chrono_literals;
using test::copyOutside;
using test::runOutside;
using test::waitUntil;

// Key codes of the server's evdev keymap.
struct KeyboardKeys {
    static constexpr xcb_keycode_t v = 55;
    // Where Dvorak puts "v".
    static constexpr xcb_keycode_t dvorakV = 60;
};

// The tap under test, counting every paste that reaches the guard.
class CountingTap final : public KeyTap {
public:
    // Wraps the guard's decision so that each paste the real tap hands over bumps `caught` before
    // the guard decides; setGuarding and stop only forward, so counting is the only change.
    bool start(Decide decide) override {
        return inner.start([this, decide = std::move(decide)](const TappedPaste& paste) {
            ++caught;
            return decide(paste);
        });
    }
    void setGuarding(bool guarding) override { inner.setGuarding(guarding); }
    void stop() override { inner.stop(); }

    // Public so that tests can read holding(): the keycode the tap grabs at the moment, or an
    // empty value when it grabs none.
    X11KeyTap inner;
    // Read straight from the test's assertions while the tap's callback increments it.
    std::atomic<int> caught{0};
};

using test::Target;
using test::pasteTarget::lines;
using test::pasteTarget::pasted;
using test::pasteTarget::pastes;
using test::pasteTarget::roundTrip;
using test::pasteTarget::windowOf;

// The X11Watcher base supplies the watcher, preferences, log, clock, scheduler, home directory,
// workspace and defaults that the members below use.
class PasteGuardX11Test : public testing::Test, protected test::X11Watcher {
protected:
    void SetUp() override {
        // Pins the US layout so that keycode v is Ctrl+V's key; TheHeldKeyFollowsTheLayout
        // switches the layout away and back.
        runOutside("setxkbmap", {"us"});
        // With an empty careful list no app is asked about; each test that wants the prompt names
        // its app.
        preferences.setCarefulApps({});
        watcher.start();
        guard.start();
        ASSERT_TRUE(guard.started());
    }

    // The test's own attempt at the grab of Ctrl+V: refused while the guard
    // holds it. Only while the tap is not about to grab.
    bool guardHoldsCtrlV(xcb_keycode_t keyCode = KeyboardKeys::v) {
        // Under the X protocol, a second client's grab of a key and modifier combination that is
        // already grabbed fails with BadAccess. An error here therefore means another client, the
        // guard's tap, holds Ctrl+V. Only the Control modifier alone is probed.
        xcb_connection_t* c = own.get();
        if (xcb_generic_error_t* error =
                xcb_request_check(c, xcb_grab_key_checked(c, 0, own.root(), XCB_MOD_MASK_CONTROL, keyCode,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))) {
            std::free(error);
            return true;
        }
        // The probe succeeded, so it must let go at once and flush; otherwise the test itself
        // would hold the key and the tap's next grab would fail, as in AKeyAnotherProgramHolds.
        xcb_ungrab_key(c, keyCode, own.root(), XCB_MOD_MASK_CONTROL);
        xcb_flush(c);
        return false;
    }

    void hush() {
        copyOutside("export GITHUB_TOKEN=" + secret + "\n");
        // Both waits are needed: the grab comes after the hush, not with it, and a paste typed in
        // between would pass ungrabbed.
        ASSERT_TRUE(waitUntil([&] { return watcher.hushedOnClipboard(); }));
        ASSERT_TRUE(waitUntil([&] { return tap.inner.holding() == KeyboardKeys::v; }));
    }

    // The paste target, focused; its window id.
    std::unique_ptr<Target> openTarget() {
        // Each target writes to a file of its own, so target-0.out and then target-1.out never mix
        // output.
        auto target = std::make_unique<Target>(MULVO_PASTE_TARGET, QStringList{},
                                               home.path() / ("target-" + std::to_string(targets++) + ".out"));
        const bool ready = waitUntil(
            [&] {
                const std::string out = target->output();
                // Ready means the program has printed "ready " and the window manager has put it
                // in front; either alone is not enough for a keypress to land there.
                return out.find("ready ") != std::string::npos && activeClass() == "mulvo-paste-target";
            },
            10s);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(ready);
        return target;
    }

    std::string activeClass() {
        const auto app = workspace.frontmostApp();
        if (!app) return {};
        // Only the two window classes these tests start are reported; any other frontmost app
        // gives an empty string.
        for (const std::string& alias : app->identity.aliases)
            if (alias == "mulvo-paste-target" || alias == "XTerm") return alias;
        return {};
    }

    // The prompt is on screen, as the server sees it.
    bool promptMapped() {
        const KeyPanel* prompt = guard.prompt();
        // Visible to Qt is not enough: the server must also have the window viewable.
        return prompt && prompt->isVisible() && test::viewable(own, static_cast<xcb_window_t>(prompt->winId()));
    }
    QString promptTitle() const { return guard.prompt()->findChild<QLabel*>("title")->text(); }
    // A real click on one of the prompt's answers.
    void answer(const char* label) {
        // Exact text match; the first matching button gets a real pointer click, so the prompt's
        // own click handling is exercised.
        for (const auto* button : guard.prompt()->findChildren<QAbstractButton*>()) {
            if (button->text() != label) continue;
            const QPoint at = button->mapToGlobal(button->rect().center());
            // No --sync: it waits for a move, and the pointer may be there already.
            runOutside("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
            return;
        }
        ADD_FAILURE() << "no answer " << label;
    }
    // A paste held by the guard, with the prompt up and holding the keys: it
    // takes them once the tap's grab of the paste keys lets go.
    void holdPaste(const char* keys = "ctrl+v") {
        const int before = guard.questions();
        runOutside("xdotool", {"key", keys});
        // One more question than before shows that this paste, and no earlier one, raised the
        // prompt.
        ASSERT_TRUE(
            waitUntil([&] { return guard.questions() == before + 1 && promptMapped() && guard.prompt()->hasKeys(); }));
    }

    // Declared before guard because C++ constructs members in declaration order, and the guard
    // takes references to tap, paster and the others.
    CountingTap tap;
    XTestPaster display;
    Paster paster{display};
    UIState ui{defaults, scheduler};
    test::FakeColorScheme scheme;
    X11PointerWatch pointer;
    PasteGuard guard{{watcher, preferences, tap, paster, clock, scheduler, ui, scheme, pointer, workspace}};
    XcbConnection own;
    // A fresh token for each test, searched for in whatever the paste lands in.
    const std::string secret = test::githubStyleToken();
    int targets = 0;
};

TEST_F(PasteGuardX11Test, WithNothingHushedNoKeyGoesThroughTheGuard) {
    copyOutside("plain words");
    ASSERT_TRUE(waitUntil([&] { return !log.clips().empty() && log.clips().front().text == "plain words"; }));
    EXPECT_FALSE(guardHoldsCtrlV());
    const auto target = openTarget();
    runOutside("xdotool", {"key", "ctrl+v"});
    EXPECT_TRUE(waitUntil([&] { return pasted(target->output(), "plain words"); }));
    // No grab means the key never passes through the tap, so `caught` stays at zero.
    EXPECT_EQ(tap.caught, 0);
}

TEST_F(PasteGuardX11Test, AHushedSecretGoesOnceIntoAnAppThatIsNotCareful) {
    int reports = 0;
    QObject::connect(&guard, &PasteGuard::reported, [&] { ++reports; });
    hush();
    EXPECT_TRUE(guardHoldsCtrlV());
    const auto target = openTarget();
    runOutside("xdotool", {"key", "ctrl+v"});
    ASSERT_TRUE(waitUntil([&] { return pasted(target->output(), "export GITHUB_TOKEN=" + secret); }));
    // roundTrip makes sure the target has handled everything sent so far before its output is read
    // for a second paste.
    EXPECT_TRUE(roundTrip(*target));
    const std::string out = target->output();
    // The first and last positions agree only if "paste\n" occurs exactly once.
    EXPECT_EQ(out.find("paste\n"), out.rfind("paste\n")) << out;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(guard.questions(), 0);
}

TEST_F(PasteGuardX11Test, ACarefulAppIsAskedAndGetsOnlyWhatTheAnswerAllows) {
    preferences.setCarefulApps({"mulvo-paste-target"});
    hush();
    const auto target = openTarget();
    holdPaste();
    EXPECT_EQ(activeClass(), "mulvo-paste-target");
    // The question records the window the paste was aimed at, which must be the target's own.
    const auto& question = *guard.lastQuestion();
    EXPECT_EQ(question.window, windowOf(target->output()));
    ASSERT_TRUE(question.app);
    EXPECT_EQ(promptTitle().toStdString(),
              "Paste your " + watcher.hidden()->kind + " into " + question.app->process + "?");

    // Escape: nothing at all, neither while the prompt was up nor after.
    runOutside("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !promptMapped(); }));
    EXPECT_TRUE(roundTrip(*target));
    EXPECT_EQ(target->output().find("paste"), std::string::npos);
    // Escape refuses just this paste; the app stays on the careful list.
    EXPECT_EQ(preferences.carefulApps(), std::vector<std::string>{"mulvo-paste-target"});

    // Paste anyway: the line once, told to the watcher, which wipes after it.
    int reports = 0;
    // Connected only after the Escape, so the zero below counts just the "Paste anyway" path.
    QObject::connect(&guard, &PasteGuard::reported, [&] { ++reports; });
    preferences.setPasteOnce(true);
    holdPaste();
    answer("Paste anyway");
    ASSERT_TRUE(waitUntil([&] { return pasted(target->output(), "export GITHUB_TOKEN=" + secret); }));
    EXPECT_FALSE(promptMapped());
    // With paste-once set, the clipboard ends up empty after the paste.
    EXPECT_TRUE(waitUntil([&] { return test::pasteOutside("UTF8_STRING").empty(); }));
    EXPECT_EQ(pastes(target->output()), 1);
    // Two questions: one answered with Escape, one with "Paste anyway".
    EXPECT_EQ(guard.questions(), 2);
    EXPECT_EQ(reports, 0);
}

TEST_F(PasteGuardX11Test, AnAnswerForAnAppNoLongerInFrontPastesNowhere) {
    preferences.setCarefulApps({"mulvo-paste-target"});
    hush();
    const auto target = openTarget();
    holdPaste();
    const auto file = home.path() / "typed";
    Target terminal("xterm", {"-e", "sh", "-c", QString("cat > '%1'").arg(QString::fromStdString(file.string()))},
                    home.path() / "xterm.out");
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file); }));
    // The search can list several windows; the first line is the one activated.
    const QString xterm = QString::fromStdString(runOutside("xdotool", {"search", "--class", "XTerm"})).trimmed();
    runOutside("xdotool", {"windowactivate", "--sync", xterm.section('\n', 0, 0)});
    ASSERT_TRUE(waitUntil([&] { return activeClass() == "XTerm"; }));
    answer("Paste anyway");
    // The answer arrives after the front app has changed, so the guard reports the refusal in a
    // toast instead of pasting.
    const std::string said = "Not pasted: " + guard.model().appName() + " isn't in front any more.";
    EXPECT_TRUE(waitUntil([&] { return ui.toast() == said; }));
    // A line typed into the terminal now comes after anything pasted there.
    runOutside("xdotool", {"key", "z", "Return"});
    EXPECT_TRUE(waitUntil([&] { return test::fileBytes(file).ends_with("\n"); }));
    // Only the typed line reaches the terminal, so nothing was pasted ahead of it.
    EXPECT_EQ(test::fileBytes(file), "z\n");
    EXPECT_EQ(target->output().find("paste"), std::string::npos);
}

TEST_F(PasteGuardX11Test, AlwaysPasteHereLetsTheNextPasteThrough) {
    preferences.setCarefulApps({"mulvo-paste-target", "signal-desktop"});
    hush();
    const auto target = openTarget();
    holdPaste();
    answer("Always paste here");
    ASSERT_TRUE(waitUntil([&] { return pasted(target->output(), "export GITHUB_TOKEN=" + secret); }));
    // The answer removes just this app from the careful list and leaves the others.
    EXPECT_EQ(preferences.carefulApps(), std::vector<std::string>{"signal-desktop"});
    runOutside("xdotool", {"key", "ctrl+v"});
    EXPECT_TRUE(waitUntil([&] { return pastes(target->output()) == 2; }));
    // The second paste went through without a question.
    EXPECT_EQ(guard.questions(), 1);
}

TEST_F(PasteGuardX11Test, APasteHeldAgainAfterAClickElsewhereBringsThePromptBack) {
    preferences.setCarefulApps({"mulvo-paste-target"});
    hush();
    const auto target = openTarget();
    holdPaste();
    // A click in the target lets go of the keys and leaves the prompt up.
    const QString id = QString::number(windowOf(target->output()));
    runOutside("xdotool", {"mousemove", "--window", id, "--sync", "20", "20", "click", "1"});
    // The click takes the keys from the prompt without closing it.
    EXPECT_TRUE(waitUntil([&] { return !guard.prompt()->hasKeys(); }));
    EXPECT_TRUE(promptMapped());
    // A second held paste asks again and gives the prompt the keys back.
    holdPaste();
    EXPECT_TRUE(waitUntil([&] { return guard.prompt()->hasKeys(); }));
    runOutside("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !promptMapped(); }));
    EXPECT_EQ(target->output().find("paste"), std::string::npos);
}

TEST_F(PasteGuardX11Test, CtrlShiftVIntoACarefulTerminalIsHeld) {
    hush();
    const auto file = home.path() / "typed";
    // Ctrl+Shift+V pastes the clipboard, as terminals do; what is typed goes to `file`.
    const QString pasteKeys = "XTerm*VT100.translations: #override Ctrl Shift <Key>V: insert-selection(CLIPBOARD)";
    const QStringList xterm = {"-xrm", pasteKeys, "-e",
                               "sh",   "-c",      QString("cat > '%1'").arg(QString::fromStdString(file.string()))};
    // A terminal in front whose shell runs; Ctrl+Shift+V and Return typed into it.
    const auto pasteIntoTerminal = [&] {
        // Removing the file first means its existence shows that this terminal's shell has
        // started.
        std::filesystem::remove(file);
        auto terminal = std::make_unique<Target>("xterm", xterm, home.path() / "xterm.out");
        EXPECT_TRUE(waitUntil([&] { return activeClass() == "XTerm" && std::filesystem::exists(file); }));
        runOutside("xdotool", {"key", "ctrl+shift+v", "Return"});
        return terminal;
    };

    // Not careful: the terminal's own paste works.
    {
        // Scoped so this terminal goes away before the careful one starts.
        const auto plain = pasteIntoTerminal();
        EXPECT_TRUE(waitUntil([&] { return test::fileBytes(file).find(secret) != std::string::npos; }))
            << test::fileBytes(file);
    }

    // Careful: held, and "Paste anyway" pastes with Shift still held.
    preferences.setCarefulApps({"XTerm"});
    std::filesystem::remove(file);
    const auto terminal = std::make_unique<Target>("xterm", xterm, home.path() / "xterm.out");
    ASSERT_TRUE(waitUntil([&] { return activeClass() == "XTerm" && std::filesystem::exists(file); }));
    holdPaste("ctrl+shift+v");
    // The question notes that Shift was down, so the replayed paste keeps it.
    EXPECT_TRUE(guard.lastQuestion()->shift);
    answer("Paste anyway");
    EXPECT_TRUE(waitUntil([&] { return !promptMapped(); }));
    // Return ends the pasted line once the paste has come; until then it ends empty ones.
    EXPECT_TRUE(waitUntil([&] {
        runOutside("xdotool", {"key", "Return"});
        return test::fileBytes(file).find(secret) != std::string::npos;
    })) << test::fileBytes(file);
}

TEST_F(PasteGuardX11Test, APlainCopyAfterTheSecretIsNotHeld) {
    preferences.setCarefulApps({"mulvo-paste-target"});
    hush();
    const auto target = openTarget();
    copyOutside("an ordinary line");
    // The notice goes with the key, and the guarding with it.
    EXPECT_TRUE(waitUntil([&] { return !watcher.hidden(); }));
    EXPECT_TRUE(waitUntil([&] { return !tap.inner.holding(); }));
    runOutside("xdotool", {"key", "ctrl+v"});
    EXPECT_TRUE(waitUntil([&] { return pasted(target->output(), "an ordinary line"); }));
    // The paste goes through without a question.
    EXPECT_EQ(guard.questions(), 0);
}

TEST_F(PasteGuardX11Test, TheHeldKeyFollowsTheLayout) {
    preferences.setCarefulApps({"mulvo-paste-target"});
    hush();
    runOutside("setxkbmap", {"us", "dvorak"});
    // The grab moves to the keycode that types v under the new layout.
    EXPECT_TRUE(waitUntil([&] { return tap.inner.holding() == KeyboardKeys::dvorakV; }));
    EXPECT_TRUE(guardHoldsCtrlV(KeyboardKeys::dvorakV));
    // The old keycode is free again.
    EXPECT_FALSE(guardHoldsCtrlV(KeyboardKeys::v));
    const auto target = openTarget();
    holdPaste();
    runOutside("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !promptMapped(); }));
    EXPECT_TRUE(roundTrip(*target));
    EXPECT_EQ(target->output().find("paste"), std::string::npos);
    // Restores the US layout for later tests.
    runOutside("setxkbmap", {"us"});
}

TEST_F(PasteGuardX11Test, AKeyAnotherProgramHoldsIsNamedAndTheRestAreHeld) {
    const test::LogCapture captured;
    preferences.setCarefulApps({"mulvo-paste-target"});
    ASSERT_FALSE(guardHoldsCtrlV());
    // The test holds Ctrl+V itself, as another program might.
    xcb_grab_key(own.get(), 0, own.root(), XCB_MOD_MASK_CONTROL, KeyboardKeys::v, XCB_GRAB_MODE_ASYNC,
                 XCB_GRAB_MODE_ASYNC);
    // A request that has a reply makes the server process the grab before the hush, so the tap
    // meets it already held.
    std::free(xcb_get_input_focus_reply(own.get(), xcb_get_input_focus(own.get()), nullptr));
    hush();
    std::vector<std::string> said;
    for (const auto& line : captured.lines())
        if (line.message.starts_with("The paste guard") && line.level == LogLevel::error) said.push_back(line.message);
    // The failure is logged once, naming the held key.
    EXPECT_EQ(said, std::vector<std::string>{"The paste guard's key tap couldn't start: another program holds Ctrl+V"});
    const auto target = openTarget();
    runOutside("xdotool", {"key", "ctrl+shift+v"});
    // The test's grab covers only Control alone, so Ctrl+Shift+V still reaches the guard.
    EXPECT_TRUE(waitUntil([&] { return guard.questions() == 1; }));
    xcb_ungrab_key(own.get(), KeyboardKeys::v, own.root(), XCB_MOD_MASK_CONTROL);
    xcb_flush(own.get());
}

TEST_F(PasteGuardX11Test, ABusyMainThreadHoldsUpNoPasteAndOtherKeysNeverReachTheTap) {
    hush();
    const auto target = openTarget();
    // While the main thread is blocked, a paste into a plain app reaches it;
    // the block ends when it does, or at a limit only a broken build reaches.
    bool arrivedWhileBlocked = false;
    // Runs on the main thread once the event loop resumes inside waitUntil, and blocks it while a
    // second thread types the paste.
    QTimer::singleShot(0, [&] {
        std::thread typist([] { [[maybe_unused]] const int status = std::system("xdotool key ctrl+v"); });
        const auto until = std::chrono::steady_clock::now() + 60s;
        // Polls the target's output every 10 ms until the paste shows or the limit passes.
        while (std::chrono::steady_clock::now() < until && !arrivedWhileBlocked) {
            arrivedWhileBlocked = target->output().find("paste\n") != std::string::npos;
            std::this_thread::sleep_for(10ms);
        }
        typist.join();
    });
    ASSERT_TRUE(waitUntil([&] { return pasted(target->output(), "export GITHUB_TOKEN=" + secret); }));
    EXPECT_TRUE(arrivedWhileBlocked);
    // Exactly one paste went through the tap.
    EXPECT_EQ(tap.caught, 1);

    // Then a second paste, which the tap sees after them.
    runOutside("xdotool", {"key", "ctrl+a", "ctrl+alt+v", "v", "alt+v", "ctrl+v"});
    ASSERT_TRUE(waitUntil([&] { return lines(target->output(), "text ") == 2; }));
    EXPECT_EQ(tap.caught, 2);
}

} // namespace
} // namespace mulvo
