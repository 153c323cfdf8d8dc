/*
 * Drives the Settings page's actions through the SettingsPageTest fixture, whose open() replaces
 * any earlier page with a fresh one over the same app model and fakes. Each test changes a fake
 * service (paste synthesis, shortcut grab, login item, updater, opener, file manager, knock
 * target, main-thread poster), clicks a control, and reads the page's rows, notes and accessors.
 * The fake clock drives the page's poll and the toast's lifetime. The knock tests also open real
 * loopback sockets, so the door check meets an actual listener and an actual refusal.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLabel>
#include <functional>
#include <memory>

#include "SettingsPageFixture.h"
#include "app/Version.h"
#include "base/FileDescriptor.h"
#include "store/ClipLog.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/PillSwitch.h"
#include "ui/kit/Spinner.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

class SettingsActionsTest : public SettingsPageTest {
protected:
    // Gives a reference to the page's login switch, for tests that click it and read its checked
    // state.
    kit::PillSwitch& loginSwitch() { return *page->loginSwitch(); }
};

// The page polls the paste permission on a timer only while it is shown, and it reads the
// permission again the moment it is shown.
TEST_F(SettingsActionsTest, ThePollFollowsTheDisplayWhileShown) {
    fakes.synthesis.hasXTest = false;
    open();
    EXPECT_EQ(note("Paste where I was").left(11), "Needs the X");
    fakes.synthesis.hasXTest = true;
    // One poll interval is enough for the page to see the change and swap both notes.
    clock.advance(settings::SettingsPage::pollInterval);
    EXPECT_TRUE(page->axAllowed());
    EXPECT_EQ(note("Paste where I was"), "Picking a copy drops it into the app you were in.");
    EXPECT_EQ(note("Ask before a key goes into these apps").left(13), "Press Ctrl+V ");

    page->hide();
    fakes.synthesis.hasXTest = false;
    // Three whole intervals pass while the page is hidden, and the stale value still stands.
    clock.advance(settings::SettingsPage::pollInterval * 3);
    EXPECT_TRUE(page->axAllowed()) << "no poll while hidden";
    page->show();
    EXPECT_FALSE(page->axAllowed()) << "read again on showing";
}

// Picking a shortcut asks the grab fake to hold its modifiers. A pick that is taken elsewhere is
// still stored in the preferences, but it sets shortcutTaken and swaps the row's note. Changes
// made directly in the preferences register nothing.
TEST_F(SettingsActionsTest, AChosenShortcutIsRegisteredAndARefusalShows) {
    open();
    segment("Shortcut", "Ctrl+Alt+V")->click();
    EXPECT_FALSE(fakes.grab.held) << "the shortcut already chosen is not registered again";

    // These two choices are refused, so the next two clicks both fail and the later Alt+Super+V
    // pick is the first one the grab takes.
    fakes.grab.takenElsewhere = {PickerShortcuts::modifiers(PickerShortcut::shiftCommandV),
                                 PickerShortcuts::modifiers(PickerShortcut::controlCommandV)};
    segment("Shortcut", "Shift+Super+V")->click();
    EXPECT_TRUE(page->shortcutTaken());
    EXPECT_EQ(note("Shortcut"), "Another app already uses that one. Pick another.");
    EXPECT_EQ(app->preferences().shortcut(), PickerShortcut::shiftCommandV) << "a refused choice stays stored";
    segment("Shortcut", "Ctrl+Super+V")->click();
    EXPECT_EQ(note("Shortcut"), "Another app already uses that one. Pick another.");

    segment("Shortcut", "Alt+Super+V")->click();
    EXPECT_FALSE(page->shortcutTaken());
    EXPECT_EQ(note("Shortcut"), "Opens the copy finder in any app.");
    EXPECT_EQ(fakes.grab.held, PickerShortcuts::modifiers(PickerShortcut::optionCommandV));

    app->preferences().setShortcut(PickerShortcut::controlOptionV);
    EXPECT_EQ(fakes.grab.held, PickerShortcuts::modifiers(PickerShortcut::optionCommandV))
        << "a change made elsewhere registers nothing here";
}

// The switch shows what the login item reports after the request, not what was clicked. It is on
// only when the request went through and nothing is waiting for approval.
TEST_F(SettingsActionsTest, TheLoginSwitchShowsWhatTheDesktopHolds) {
    const struct {
        const char* what;
        bool refuse, heldOff, shown;
    } cases[] = {
        {"granted", false, false, true},
        {"refused", true, false, false},
        {"waiting for approval", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake is reset for each case so that sets counts this case's single click, and the
        // page is opened again over it.
        fakes.login = FakeLoginItem{};
        fakes.login.refuse = c.refuse;
        fakes.login.heldOff = c.heldOff;
        open();
        loginSwitch().click();
        EXPECT_EQ(fakes.login.sets, 1);
        EXPECT_EQ(loginSwitch().isChecked(), c.shown);
        EXPECT_EQ(page->loginOn(), c.shown);
    }
    // After the cases, a login item that is already registered must turn the switch on when the
    // page is hidden and shown, with no click.
    fakes.login = FakeLoginItem{};
    fakes.login.registered = true;
    page->hide();
    page->show();
    EXPECT_TRUE(loginSwitch().isChecked()) << "read again on showing";
}

// The phases run in order on one page and one driver, each step building on the state the previous
// one left. After each step the updates row's title, note, spinner and button are checked. Index 6
// is the seventh section, the updates section.
TEST_F(SettingsActionsTest, TheUpdatesRowFollowsThePhase) {
    open();
    UpdateDriverRoles& driver = fakes.updates;
    const char* daily = "Mulvo looks for updates once a day on updates.example.";
    const struct {
        const char* what;
        std::function<void()> step;
        const char* title;
        const char* note;
        bool spinner;
        const char* button;
        bool primary, enabled;
    } phases[] = {
        {"idle", [] {}, "Updates install automatically", daily, false, "Check now", false, true},
        {"checking", [&] { driver.userCheckStarted(); }, "Checking\u2026", daily, false, "Check now", false, false},
        {"up to date", [&] { driver.updateNotFound("", [] {}); }, "Mulvo is up to date", daily, false, "Check now",
         false, true},
        {"available", [&] { driver.updateFound("2.0", UpdateStage::notDownloaded, [](UpdateChoice) {}); },
         "Mulvo 2.0 is ready", "Mulvo restarts to finish. Your history is kept.", false, "Restart and update", true,
         true},
        {"downloading",
         [&] {
             // Three driver calls build the downloading phase: 426 bytes of an expected 1000 is
             // 42.6%, and the title shows 42%, so the fraction is cut off, not rounded.
             driver.downloadStarted();
             driver.downloadExpectedLength(1000);
             driver.downloadReceived(426);
         },
         "Downloading\u2026 42%", daily, true, "Check now", false, false},
        {"installing", [&] { driver.extractionStarted(); }, "Installing\u2026", daily, false, "Check now", false,
         false},
        {"failed", [&] { driver.updaterFailed("The feed is gone.", [] {}); }, "The update didn't work",
         "The feed is gone.", false, "Check now", false, true},
    };
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.what);
        phase.step();
        kit::SettingRow* row = page->sections()[6].rows[0];
        EXPECT_EQ(row->title()->text(), QString::fromUtf8(phase.title));
        EXPECT_EQ(row->note()->text(), QString::fromUtf8(phase.note));
        EXPECT_EQ(page->updateSpinner()->isVisibleTo(page.get()), phase.spinner);
        EXPECT_EQ(page->updateButton()->text(), QString::fromUtf8(phase.button));
        EXPECT_EQ(page->updateButton()->pillStyle().kind,
                  phase.primary ? kit::PillButtonStyle::Kind::primary : kit::PillButtonStyle::Kind::secondary);
        EXPECT_EQ(page->updateButton()->isEnabled(), phase.enabled);
    }
    // With the update already downloaded, pressing the button restarts the download display at 0%
    // with the spinner showing.
    driver.updateFound("2.0", UpdateStage::downloaded, [](UpdateChoice) {});
    page->updateButton()->click();
    EXPECT_EQ(page->sections()[6].rows[0]->title()->text(), "Downloading\u2026 0%");
    EXPECT_TRUE(page->updateSpinner()->isVisibleTo(page.get()));
    // click() does nothing on a disabled button, so the button is enabled directly before the
    // failure phase and the check-now click.
    page->updateButton()->setEnabled(true);
    fakes.updates.updaterFailed("x", [] {});
    // The click is counted against the updater script's check count taken just before it.
    const int checks = fakes.script->checks;
    page->updateButton()->click();
    EXPECT_EQ(fakes.script->checks, checks + 1) << "Check now asks the updater";
}

// Credits, help and show-in-files each go to their own service, and no toast appears while the
// services answer. When they fail, each shows a toast naming where to look instead.
TEST_F(SettingsActionsTest, AboutButtonsAndShowInFiles) {
    open();
    page->madeWith()->click();
    EXPECT_TRUE(app->ui().showCredits());
    page->help()->click();
    EXPECT_EQ(fakes.opener.opened, std::vector<std::string>{helpAddress()});
    page->showInFiles()->click();
    EXPECT_EQ(fakes.files.shown, std::vector<std::filesystem::path>{app->log().url()});
    EXPECT_EQ(app->ui().toast(), std::nullopt);

    // Nothing to open them with (no xdg-open, no browser, no file manager on
    // the bus): each says so, long enough to read where to look instead.
    fakes.opener.answer = false;
    page->help()->click();
    EXPECT_EQ(app->ui().toast(), std::string("No web browser opened. Help is at ") + helpAddress());
    fakes.files.running = false;
    page->showInFiles()->click();
    EXPECT_EQ(app->ui().toast(), "No file manager opened. It is in " + app->log().url().parent_path().string());
    // Advancing exactly one toast time leaves the last toast still shown.
    clock.advance(UIState::toastTime);
    EXPECT_TRUE(app->ui().toast());
}

// Three clips are logged 30 hours and 1 hour old, one of the old ones pinned, then saved and
// flushed so the file's write time is a baseline. A week removes nothing and leaves the file
// alone. A day (24 hours) removes the unpinned 30-hour clip at once and rewrites the file.
TEST_F(SettingsActionsTest, ARetentionChangeExpiresAtOnce) {
    app = &build();
    const Date now = Date(clock.now().time_since_epoch());
    auto clip = [&](const char* text, double hoursAgo, bool pinned) {
        Clip made;
        made.text = text;
        // Multiplying an hour by a double gives a floating-point hour count, so fractional ages
        // would work too.
        made.date = now - std::chrono::hours(1) * hoursAgo;
        made.pinned = pinned;
        app->log().add(made);
    };
    clip("old pinned", 30, true);
    clip("old", 30, false);
    clip("new", 1, false);
    app->log().save();
    app->log().flush();
    open();
    const auto file = app->log().url();
    const auto written = std::filesystem::last_write_time(file);

    segment("Remember copies for", "A week")->click(); // removes nothing
    // The clock moves on and the log is flushed, so any write the choice caused would have reached
    // the file before its time is compared.
    clock.advance(Seconds(1));
    app->log().flush();
    EXPECT_EQ(std::filesystem::last_write_time(file), written) << "the history file is left untouched";
    EXPECT_EQ(app->log().clips().size(), 3u);

    segment("Remember copies for", "A day")->click();
    std::vector<std::string> left;
    for (const Clip& kept : app->log().clips()) left.push_back(*kept.text);
    // The pinned clip survives although it is older than a day, and the order shown is the log's
    // order with the newer clip first.
    EXPECT_EQ(left, (std::vector<std::string>{"new", "old pinned"}));
    clock.advance(Seconds(1));
    app->log().flush();
    EXPECT_NE(std::filesystem::last_write_time(file), written) << "saved after a removal";
}

// A listener on 127.0.0.1, whose backlog takes connections; its port.
std::uint16_t listen(const FileDescriptor& socket) {
    // The address is zeroed, so sin_port is 0 and bind lets the system pick a free loopback port.
    // getsockname then reads that port back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(socket.get(), 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A live listener and a port whose socket was closed give the two outcomes of the door test: a
// connection is shown in the danger colour and a refusal in the good colour. The last part checks
// that destroying the page while the knock is in flight is survived.
TEST_F(SettingsActionsTest, KnockingOnTheDoorShowsTheSentence) {
    const FileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const std::uint16_t listening = listen(listener);
    FileDescriptor closed(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The port is bound and listened on only to learn a number, then closed, so a connection to it
    // is refused.
    const std::uint16_t closedPort = listen(closed);
    closed.close(); // nothing listens there now
    const struct {
        const char* what;
        std::uint16_t port;
        const char* begins;
        QRgb colour;
    } cases[] = {
        {"an unsealed process reaches a listener", listening, "The door opened: ", Theme::day.danger().rgb()},
        {"a closed port refuses", closedPort, "Refused: ", Theme::day.good().rgb()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes.knockTarget = {"127.0.0.1", c.port};
        open();
        page->knock()->click();
        waitForProof();
        ASSERT_TRUE(page->proof());
        EXPECT_TRUE(page->proof()->starts_with(c.begins)) << *page->proof();
        ASSERT_NE(page->proofLine(), nullptr);
        EXPECT_TRUE(page->proofLine()->isVisibleTo(page.get()));
        EXPECT_EQ(page->proofLine()->palette().color(QPalette::WindowText).rgb(), c.colour);
    }
    // The page goes before the answer comes: nothing is touched. The knock's
    // worker keeps its copy of the post until it ends, after anything it posted.
    auto token = std::make_shared<int>();
    const std::weak_ptr<int> worker = token;
    // The poster lambda owns the only strong reference to the token. Whoever holds a copy of this
    // function keeps the token alive, so the token expires only when the page and the knock's
    // worker have dropped their copies.
    fakes.post = [token = std::move(token)](std::function<void()> task) { postToMainThread(std::move(task)); };
    open();
    // Restored right after open(), so only the page just built holds the token-carrying poster.
    fakes.post = &postToMainThread;
    page->knock()->click();
    // The page is destroyed while the knock may still be waiting for its answer.
    page.reset();
    // The token expiring shows that the worker has finished and let go of its copy of the poster.
    ASSERT_TRUE(test::waitUntil([&] { return worker.expired(); }));
    // Runs whatever the worker posted, now with no page, which must not touch anything.
    QApplication::processEvents();
}

// Reopening replaces the page, so the knock's sentence, its line, and the refused-shortcut state
// and note all start over.
TEST_F(SettingsActionsTest, ComingBackGivesAFreshPage) {
    fakes.grab.takenElsewhere = {PickerShortcuts::modifiers(PickerShortcut::shiftCommandV)};
    fakes.knockTarget = {"127.0.0.1", 1};
    open();
    segment("Shortcut", "Shift+Super+V")->click();
    page->knock()->click();
    waitForProof();
    ASSERT_TRUE(page->proof());
    open();
    EXPECT_FALSE(page->proof());
    EXPECT_FALSE(page->proofLine());
    EXPECT_FALSE(page->shortcutTaken());
    EXPECT_EQ(note("Shortcut"), "Opens the copy finder in any app.");
}

} // namespace
} // namespace mulvo::test
