/*
 * Checks the Settings page's layout and its link to the preferences. The fixture's open() builds
 * the page over an app model of fakes. Tests compare the page's ordered sections, rows and notes
 * with a table, read each choice row's segment labels, and click every switch and segment to see
 * which key it writes to the standard store. They also cover values the lists don't offer, the
 * unavailable screen-sharing switch, the careful-apps editor showing and hiding, notes that depend
 * on fake state, and pictures of the page in both palettes.
 */
#include <QLabel>

#include "SettingsPageFixture.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/PillSwitch.h"
#include "ui/settings/CarefulAppsList.h"
#include "watch/Preferences.h"
#include "support/ReviewPictures.h"

namespace mulvo::test {
namespace {

// A row's expected text. A null title is not checked, and a null note means the row must have no
// note label at all.
struct Row {
    const char* title;
    const char* note; // null: none
};
struct Section {
    const char* caption;
    std::vector<Row> rows;
};

TEST_F(SettingsPageTest, EverySectionRowAndNoteInOrder) {
    // The updater is put in its checking phase before the page is built, so the updates row's
    // title is fixed for the table below.
    static_cast<UpdateDriverRoles&>(fakes.updates).userCheckStarted();
    open();
    const std::vector<Section> expected = {
        {"FINDING COPIES",
         {{"Shortcut", "Opens the copy finder in any app."},
          {"Paste where I was", "Picking a copy drops it into the app you were in."}}},
        {"HUSHING",
         {{"Wipe a hushed secret after",
           "Only while it's still on the clipboard. Anything you copied since is left alone."},
          {"Ask for your password before a peek or a paste", "The password you log in with."},
          {"Keep hushed keys on this computer",
           "This desktop shares no clipboard with other devices, so this changes nothing here."},
          {"Wipe right after the first paste",
           "Instead of waiting out the timer. You can also choose this for one key at a time."},
          {"Offer a copy without the keys",
           "When a key sits inside a log, a config or a command, the corner card can copy the rest with the key "
           "swapped for a placeholder."},
          {"Nudge me about old keys",
           "Mulvo remembers a fingerprint of each key, never the key, and points out ones still in use after this "
           "long."},
          {"Corner card", "A small note in the corner when something is hushed, with its countdown."}}},
        {"BEFORE PASTING",
         {{"Ask before a key goes into these apps",
           "Press Ctrl+V with a hushed key on the clipboard and Mulvo asks first. Pastes from Mulvo itself go "
           "straight through."}}},
        {"CLIPBOARD",
         {{"Remember copies for", nullptr},
          {"Remember hushed secrets for", "Pinned copies stay until you unpin them."},
          {"Where they live", "One file on this computer, locked with AES-256. Its key sits in your login keyring."}}},
        {"PRIVACY",
         {{"Invisible to screen sharing",
           "Not available on this desktop: X11 can't keep windows out of screen captures."},
          {"No way online",
           "Mulvo locks its own door to the network the moment it opens, and the system keeps it locked."}}},
        {"GENERAL", {{"Start with your computer", "Mulvo waits in the tray."}, {"Appearance", nullptr}}},
        {"UPDATES", {{"Checking\u2026", "Mulvo looks for updates once a day on updates.example."}}},
        {"ABOUT", {{nullptr, "Made by Orlimont. Patterns from gitleaks and Nosey Parker."}}},
    };
    // ASSERT, not EXPECT, so a wrong count stops the test before the loop indexes past the page's
    // sections or rows.
    ASSERT_EQ(page->sections().size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        const auto& section = page->sections()[s];
        SCOPED_TRACE(expected[s].caption);
        EXPECT_EQ(section.caption->text(), QString::fromUtf8(expected[s].caption));
        ASSERT_EQ(section.rows.size(), expected[s].rows.size());
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            const Row& want = expected[s].rows[r];
            const kit::SettingRow* shown = section.rows[r];
            if (want.title) {
                EXPECT_EQ(shown->title()->text(), QString::fromUtf8(want.title));
            }
            // Both sides become optionals, so a missing note label matches a null note and a
            // present label must match the text.
            EXPECT_EQ(shown->note() ? std::optional(shown->note()->text()) : std::nullopt,
                      want.note ? std::optional(QString::fromUtf8(want.note)) : std::nullopt);
        }
    }
    // The about row's title holds the running version, which is why its title is left null in the
    // table.
    EXPECT_EQ(page->sections().back().rows[0]->title()->text(), QString::fromStdString("Mulvo " + Updates::version()));
}

// Each choice row's segment labels, in the order findChildren returns the buttons, must match the
// list exactly.
TEST_F(SettingsPageTest, ChoiceListsAndTheirLabels) {
    open();
    const struct {
        const char* title;
        QStringList labels;
    } lists[] = {
        {"Shortcut", {"Ctrl+Alt+V", "Ctrl+Super+V", "Shift+Super+V", "Alt+Super+V"}},
        {"Wipe a hushed secret after", {"30 s", "60 s", "2 min", "Never"}},
        {"Nudge me about old keys", {"Off", "30 days", "90 days", "180 days"}},
        {"Remember copies for", {"A day", "A week", "A month", "3 months", "Always"}},
        {"Remember hushed secrets for", {"A day", "A week", "A month", "Always"}},
        {"Appearance", {"Match system", "Paper", "Night"}},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.title);
        QStringList labels;
        for (auto* button : row(list.title).control()->findChildren<QAbstractButton*>()) labels << button->text();
        EXPECT_EQ(labels, list.labels);
    }
}

// Each switch is clicked once and must store the opposite of what it showed. Each segment pick
// must then be the only checked segment and write its stored form, e.g. 2 min is stored as 120 and
// 3 months as "quarter".
TEST_F(SettingsPageTest, EachControlWritesItsKey) {
    app = &build();
    app->preferences().setOldKeyDays(30); // 90, picked below, is the default
    open();
    // Pairs of row title and the boolean key the row's switch writes.
    const char* switches[][2] = {
        {"Paste where I was", "pasteDirectly"},
        {"Ask for your password before a peek or a paste", "askToShow"},
        {"Keep hushed keys on this computer", "thisMacOnly"},
        {"Wipe right after the first paste", "pasteOnce"},
        {"Offer a copy without the keys", "offerCleanCopy"},
        {"Corner card", "showCard"},
        {"Ask before a key goes into these apps", "askBeforePasting"},
    };
    for (const auto& [title, key] : switches) {
        SCOPED_TRACE(title);
        auto* control = dynamic_cast<kit::PillSwitch*>(row(title).control());
        ASSERT_NE(control, nullptr);
        const bool was = control->isChecked();
        control->click();
        EXPECT_EQ(standard.exactBoolean(key), !was);
    }
    // Pairs of row title and the segment label to click.
    const char* picks[][2] = {
        {"Wipe a hushed secret after", "2 min"}, {"Nudge me about old keys", "90 days"},
        {"Remember copies for", "3 months"},     {"Remember hushed secrets for", "Always"},
        {"Shortcut", "Shift+Super+V"},           {"Appearance", "Night"},
    };
    for (const auto& [title, label] : picks) {
        SCOPED_TRACE(title);
        ASSERT_NE(segment(title, label), nullptr);
        segment(title, label)->click();
        EXPECT_EQ(chosen(title), QStringList{QString::fromUtf8(label)});
    }
    EXPECT_EQ(standard.exactInteger("clearAfter"), 120);
    EXPECT_EQ(standard.exactInteger("oldKeyDays"), 90);
    EXPECT_EQ(standard.string("keep"), "quarter");
    EXPECT_EQ(standard.string("keepSecrets"), "forever");
    EXPECT_EQ(standard.string("shortcut"), "shiftCommandV");
    EXPECT_EQ(standard.string("appearance"), "night");
}

// A stored 45 matches no wipe option and a stored quarter is not offered for secrets, so those
// rows select nothing. An old-key setting of 0 shows as Off. Later changes made to the preferences
// and the UI state move the controls on the open page.
TEST_F(SettingsPageTest, ValuesOutsideTheListsSelectNothingAndChangesElsewhereShow) {
    app = &build();
    app->preferences().setClearAfter(45);
    app->preferences().setKeepSecrets(Keep::quarter);
    app->preferences().setOldKeyDays(0);
    open();
    EXPECT_EQ(chosen("Wipe a hushed secret after"), QStringList{});
    EXPECT_EQ(chosen("Remember hushed secrets for"), QStringList{});
    EXPECT_EQ(chosen("Nudge me about old keys"), QStringList{"Off"});
    EXPECT_EQ(app->preferences().clearAfter(), 45) << "kept until the user picks one";

    app->preferences().setClearAfter(30);
    app->preferences().setShowCard(false);
    app->ui().setAppearance(Appearance::day);
    EXPECT_EQ(chosen("Wipe a hushed secret after"), QStringList{"30 s"});
    EXPECT_FALSE(dynamic_cast<kit::PillSwitch*>(row("Corner card").control())->isChecked());
    EXPECT_EQ(chosen("Appearance"), QStringList{"Paper"});
}

// On this desktop the switch is disabled and shown off whatever is stored. A click on a disabled
// button does nothing, so the stored choice stays true.
TEST_F(SettingsPageTest, ScreenSharingIsUnavailableAndKeepsItsStoredChoice) {
    app = &build();
    open();
    auto* control = dynamic_cast<kit::PillSwitch*>(row("Invisible to screen sharing").control());
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isEnabled());
    EXPECT_FALSE(control->isChecked()) << "it does nothing here, so it shows off";
    control->click();
    EXPECT_FALSE(control->isChecked());
    EXPECT_TRUE(app->preferences().hideFromSharing()) << "the stored choice stays";
}

// The careful-apps editor and its divider show only while asking before pasting is on. Turning the
// option back on shows the editor again with its list unchanged.
TEST_F(SettingsPageTest, TheEditorComesAndGoesWithAskingBeforePasting) {
    app = &build();
    app->preferences().setCarefulApps({"org.example.Notes"});
    open();
    ASSERT_TRUE(page->carefulApps()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->carefulDivider()->isVisibleTo(page.get()));
    dynamic_cast<QAbstractButton*>(row("Ask before a key goes into these apps").control())->click();
    EXPECT_FALSE(page->carefulApps()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->carefulDivider()->isVisibleTo(page.get()));
    app->preferences().setAskBeforePasting(true);
    EXPECT_TRUE(page->carefulApps()->isVisibleTo(page.get()));
    // Handles pending events before reading the chips, so anything queued by the re-show has run.
    QApplication::processEvents();
    EXPECT_EQ(page->carefulApps()->chips().back()->text(), "Notes") << "the list unchanged";
    EXPECT_EQ(app->preferences().carefulApps(), Preferences::Strings{"org.example.Notes"});
}

// Two fake states, sealed with XTEST and neither, each swap the network row's title and the two
// paste-related notes. The page is opened again for each case.
TEST_F(SettingsPageTest, StateDependentTitlesAndNotes) {
    const struct {
        bool sealed, xtest;
        const char* sealTitle;
        const char* pasteNote;
        const char* askNote;
    } cases[] = {
        {true, true, "No way online", "Picking a copy drops it into the app you were in.",
         "Press Ctrl+V with a hushed key on the clipboard and Mulvo asks first. Pastes from Mulvo itself go straight "
         "through."},
        {false, false, "The network seal is off in this copy",
         "Needs the XTEST extension of the X server so Mulvo can press Ctrl+V for you. Without it, picking a copy "
         "only copies it.",
         "Needs XTEST, the same X server extension Mulvo uses to paste for you."},
    };
    for (const auto& c : cases) {
        fakes.sealed = c.sealed;
        fakes.synthesis.hasXTest = c.xtest;
        open();
        // page->row is used directly because it returns null for a missing title, where the
        // fixture's row() would throw.
        EXPECT_NE(page->row(QString::fromUtf8(c.sealTitle)), nullptr) << c.sealTitle;
        EXPECT_EQ(page->axAllowed(), c.xtest);
        EXPECT_EQ(note("Paste where I was"), QString::fromUtf8(c.pasteNote));
        EXPECT_EQ(note("Ask before a key goes into these apps"), QString::fromUtf8(c.askNote));
    }
    // Checked on the last page opened, where the door was never knocked on and no shortcut was
    // refused.
    EXPECT_FALSE(page->proofLine()) << "no sentence until the door is knocked on";
    EXPECT_FALSE(page->shortcutTaken());
}

// Lines that appear only in some states are brought up before painting: the download spinner and
// the door test's sentence. Then the page is painted once in each palette.
TEST_F(SettingsPageTest, PicturesInBothPalettes) {
    app = &build();
    app->preferences().setCarefulApps({"slack", "org.example.Notes"});
    open();
    // The lines that come and go: the door test's sentence and the spinner.
    static_cast<UpdateDriverRoles&>(fakes.updates).downloadStarted();
    page->knock()->click();
    waitForProof();
    ASSERT_TRUE(page->proof());
    // Called once per palette. It sets the theme, resizes, lets layout settle, and returns the
    // painted page.
    picturedInBothPalettes("settings", [&](bool night) {
        kit::KitRoot::set(host.root(), night ? Theme::night : Theme::day);
        // Tall enough for the whole column, so nothing scrolls.
        host.root().resize(900, 2300);
        page->setGeometry(host.root().rect());
        QApplication::processEvents();
        return painted(*page);
    });
}

} // namespace
} // namespace mulvo::test
