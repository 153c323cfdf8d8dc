/*
 * Tests Preferences over two stores: a JSON suite file read through JsonDefaults, and an in-memory
 * store that counts writes per key. Reads are strict by type. Integers must be exact, enumerations
 * must match their raw string exactly, and lists must hold only strings; any mismatch gives the
 * setting's default, while welcomed uses a lenient boolean read. Setters always write, but signal
 * only on a real change, whereas an in-place list edit always signals. The last tests pin the
 * careful-apps table, its matching of Linux identities and the picker shortcut table.
 */
#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "platform/linux/JsonDefaults.h"
#include "support/LogCapture.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "watch/CarefulApps.h"
#include "watch/Preferences.h"

namespace mulvo {
namespace {

using Strings = std::vector<std::string>;

// Preferences read from a real suite file holding `json`.
struct StoredSuite {
    // Declared before file, whose initialiser uses folder.path(); members initialise in
    // declaration order.
    test::TempFolder folder;
    std::filesystem::path file = folder.path() / "suite.json";
    explicit StoredSuite(const std::string& json) { std::ofstream(file) << json; }
};

// One read rule: a key stored as JSON text, or absent, and a check run on Preferences built over
// that file.
struct ReadCase {
    const char* key;
    const char* stored; // JSON text of the value; nullptr for an absent key
    std::function<void(const Preferences&)> expect;
};

TEST(PreferencesRead, EveryRuleAgainstTheJsonStore) {
    // clearAfter reads 30.0 as 30 and keeps negatives. A string, 30.5, true, 1e30 and
    // 18446744073709551615 all give the default 60. For booleans, 0 and 0.0 read as false, while 2
    // and the string "false" give the default.
    const std::vector<ReadCase> cases = {
        // exact integers
        {"clearAfter", nullptr, [](auto& p) { EXPECT_EQ(p.clearAfter(), 60); }},
        {"clearAfter", "30", [](auto& p) { EXPECT_EQ(p.clearAfter(), 30); }},
        {"clearAfter", "0", [](auto& p) { EXPECT_EQ(p.clearAfter(), 0); }},
        {"clearAfter", "-5", [](auto& p) { EXPECT_EQ(p.clearAfter(), -5); }},
        {"clearAfter", "30.0", [](auto& p) { EXPECT_EQ(p.clearAfter(), 30); }},
        {"clearAfter", "\"30\"", [](auto& p) { EXPECT_EQ(p.clearAfter(), 60); }},
        {"clearAfter", "30.5", [](auto& p) { EXPECT_EQ(p.clearAfter(), 60); }},
        {"clearAfter", "true", [](auto& p) { EXPECT_EQ(p.clearAfter(), 60); }},
        {"clearAfter", "1e30", [](auto& p) { EXPECT_EQ(p.clearAfter(), 60); }},
        {"clearAfter", "18446744073709551615", [](auto& p) { EXPECT_EQ(p.clearAfter(), 60); }},
        {"oldKeyDays", nullptr, [](auto& p) { EXPECT_EQ(p.oldKeyDays(), 90); }},
        {"oldKeyDays", "0", [](auto& p) { EXPECT_EQ(p.oldKeyDays(), 0); }},
        {"oldKeyDays", "[45]", [](auto& p) { EXPECT_EQ(p.oldKeyDays(), 90); }},
        // raw values of enumerations, matched exactly
        {"keep", nullptr, [](auto& p) { EXPECT_EQ(p.keep(), Keep::month); }},
        {"keep", "\"forever\"", [](auto& p) { EXPECT_EQ(p.keep(), Keep::forever); }},
        {"keep", "\"Week\"", [](auto& p) { EXPECT_EQ(p.keep(), Keep::month); }},
        {"keep", "2", [](auto& p) { EXPECT_EQ(p.keep(), Keep::month); }},
        {"keepSecrets", nullptr, [](auto& p) { EXPECT_EQ(p.keepSecrets(), Keep::day); }},
        {"keepSecrets", "\"week\"", [](auto& p) { EXPECT_EQ(p.keepSecrets(), Keep::week); }},
        {"shortcut", nullptr, [](auto& p) { EXPECT_EQ(p.shortcut(), PickerShortcut::controlOptionV); }},
        {"shortcut", "\"shiftCommandV\"", [](auto& p) { EXPECT_EQ(p.shortcut(), PickerShortcut::shiftCommandV); }},
        {"shortcut", "\"ShiftCommandV\"", [](auto& p) { EXPECT_EQ(p.shortcut(), PickerShortcut::controlOptionV); }},
        // exact booleans
        {"showCard", nullptr, [](auto& p) { EXPECT_TRUE(p.showCard()); }},
        {"showCard", "false", [](auto& p) { EXPECT_FALSE(p.showCard()); }},
        {"showCard", "0", [](auto& p) { EXPECT_FALSE(p.showCard()); }},
        {"askToShow", nullptr, [](auto& p) { EXPECT_TRUE(p.askToShow()); }},
        {"askToShow", "2", [](auto& p) { EXPECT_TRUE(p.askToShow()); }},
        {"pasteDirectly", nullptr, [](auto& p) { EXPECT_TRUE(p.pasteDirectly()); }},
        {"pasteDirectly", "\"false\"", [](auto& p) { EXPECT_TRUE(p.pasteDirectly()); }},
        {"thisMacOnly", nullptr, [](auto& p) { EXPECT_TRUE(p.thisMacOnly()); }},
        {"thisMacOnly", "0.0", [](auto& p) { EXPECT_FALSE(p.thisMacOnly()); }},
        {"hideFromSharing", nullptr, [](auto& p) { EXPECT_TRUE(p.hideFromSharing()); }},
        {"askBeforePasting", nullptr, [](auto& p) { EXPECT_TRUE(p.askBeforePasting()); }},
        {"offerCleanCopy", "null", [](auto& p) { EXPECT_TRUE(p.offerCleanCopy()); }},
        // the store's lenient boolean read
        {"welcomed", nullptr, [](auto& p) { EXPECT_FALSE(p.welcomed()); }},
        {"welcomed", "\"YES\"", [](auto& p) { EXPECT_TRUE(p.welcomed()); }},
        {"welcomed", "\" 007\"", [](auto& p) { EXPECT_TRUE(p.welcomed()); }},
        {"welcomed", "\"no\"", [](auto& p) { EXPECT_FALSE(p.welcomed()); }},
        {"welcomed", "2", [](auto& p) { EXPECT_TRUE(p.welcomed()); }},
        {"welcomed", "[1]", [](auto& p) { EXPECT_FALSE(p.welcomed()); }},
        {"pasteOnce", nullptr, [](auto& p) { EXPECT_FALSE(p.pasteOnce()); }},
        {"pasteOnce", "true", [](auto& p) { EXPECT_TRUE(p.pasteOnce()); }},
        // string arrays
        {"carefulApps", nullptr, [](auto& p) { EXPECT_EQ(p.carefulApps(), CarefulApps::defaultOn()); }},
        {"carefulApps", "[]", [](auto& p) { EXPECT_TRUE(p.carefulApps().empty()); }},
        {"carefulApps", "[\"a\", 1]", [](auto& p) { EXPECT_EQ(p.carefulApps(), CarefulApps::defaultOn()); }},
        {"carefulApps", "\"a\"", [](auto& p) { EXPECT_EQ(p.carefulApps(), CarefulApps::defaultOn()); }},
        {"carefulApps", "[\"b\", \"a\"]",
         [](auto& p) {
             EXPECT_EQ(p.carefulApps(), (Strings{"b", "a"}));
         }},
        {"ignoredApps", nullptr, [](auto& p) { EXPECT_TRUE(p.ignoredApps().empty()); }},
        {"ignoredApps", "[\"x\"]", [](auto& p) { EXPECT_EQ(p.ignoredApps(), Strings{"x"}); }},
        {"ignoredApps", "[null]", [](auto& p) { EXPECT_TRUE(p.ignoredApps().empty()); }},
    };
    // Each case writes a fresh file holding only its own key, so every other setting reads as
    // absent.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.stored ? c.stored : "(absent)"));
        // For clearAfter stored as 30, the file is {"clearAfter": 30}; an absent key gives {}.
        StoredSuite suite(c.stored ? "{\"" + std::string(c.key) + "\": " + c.stored + "}" : "{}");
        JsonDefaults defaults(suite.file);
        Preferences preferences(defaults);
        c.expect(preferences);
    }
}

// Construction only reads, so the store stays untouched until a setter runs.
TEST(PreferencesRead, ConstructionWritesNothing) {
    test::MemoryDefaults defaults;
    Preferences preferences(defaults);
    EXPECT_TRUE(defaults.writes.empty());
}

TEST(PreferencesWrite, EqualAssignmentWritesWithoutNotifying) {
    test::MemoryDefaults defaults;
    Preferences preferences(defaults);
    int notified = 0;
    QObject::connect(&preferences, &Preferences::showCardChanged, [&] { ++notified; });

    // showCard already reads true, so setting true writes the key once but emits no signal.
    preferences.setShowCard(true);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(defaults.writes["showCard"], 1);
    EXPECT_EQ(defaults.values["showCard"], true);

    // Writes count every set call, not only changes; this real change both writes and notifies.
    preferences.setShowCard(false);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(defaults.writes["showCard"], 2);
    EXPECT_EQ(defaults.values["showCard"], false);
}

TEST(PreferencesWrite, EachTypeIsStoredInItsOwnType) {
    test::MemoryDefaults defaults;
    Preferences preferences(defaults);
    preferences.setClearAfter(30);
    preferences.setKeepSecrets(Keep::week);
    preferences.setShortcut(PickerShortcut::optionCommandV);
    preferences.setIgnoredApps({"org.example.App"});
    // Integers are stored as JSON integers, enumerations by raw string and lists as arrays.
    EXPECT_EQ(defaults.values["clearAfter"], nlohmann::json(30));
    EXPECT_TRUE(defaults.values["clearAfter"].is_number_integer());
    EXPECT_EQ(defaults.values["keepSecrets"], "week");
    EXPECT_EQ(defaults.values["shortcut"], "optionCommandV");
    EXPECT_EQ(defaults.values["ignoredApps"], nlohmann::json::array({"org.example.App"}));

    // A list assignment compares element by element.
    int notified = 0;
    // Assigning an equal list writes again, making the second write, but does not notify.
    QObject::connect(&preferences, &Preferences::ignoredAppsChanged, [&] { ++notified; });
    preferences.setIgnoredApps({"org.example.App"});
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(defaults.writes["ignoredApps"], 2);
}

TEST(PreferencesWrite, InPlaceListEditAlwaysNotifiesAndWrites) {
    test::MemoryDefaults defaults;
    Preferences preferences(defaults);
    int notified = 0;
    QObject::connect(&preferences, &Preferences::carefulAppsChanged, [&] { ++notified; });

    // Removing one of the sixteen default careful apps leaves 15, both in memory and in the store.
    preferences.editCarefulApps([](Strings& apps) { std::erase(apps, "com.hnc.Discord"); });
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(preferences.carefulApps().size(), 15u);
    EXPECT_EQ(defaults.values["carefulApps"].size(), 15u);

    // An edit that changes nothing still counts as a change: it notifies and writes again.
    preferences.editCarefulApps([](Strings&) {});
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(defaults.writes["carefulApps"], 2);
}

// Each setter changes its own setting: its key is written, its own signal and
// `changed` with its key are emitted, and no other setting's signal.
TEST(PreferencesWrite, EverySetterReachesItsOwnKeyAndSignals) {
    using Signal = void (Preferences::*)();
    // Each change sets a value that differs from the setting's default, so a signal is due.
    struct Case {
        const char* key;
        Signal own;
        std::function<void(Preferences&)> change;
    };
    const std::vector<Case> cases = {
        {"clearAfter", &Preferences::clearAfterChanged, [](auto& p) { p.setClearAfter(5); }},
        {"keep", &Preferences::keepChanged, [](auto& p) { p.setKeep(Keep::week); }},
        {"keepSecrets", &Preferences::keepSecretsChanged, [](auto& p) { p.setKeepSecrets(Keep::week); }},
        {"shortcut", &Preferences::shortcutChanged, [](auto& p) { p.setShortcut(PickerShortcut::shiftCommandV); }},
        {"pasteDirectly", &Preferences::pasteDirectlyChanged, [](auto& p) { p.setPasteDirectly(false); }},
        {"showCard", &Preferences::showCardChanged, [](auto& p) { p.setShowCard(false); }},
        {"hideFromSharing", &Preferences::hideFromSharingChanged, [](auto& p) { p.setHideFromSharing(false); }},
        {"askToShow", &Preferences::askToShowChanged, [](auto& p) { p.setAskToShow(false); }},
        {"welcomed", &Preferences::welcomedChanged, [](auto& p) { p.setWelcomed(true); }},
        {"askBeforePasting", &Preferences::askBeforePastingChanged, [](auto& p) { p.setAskBeforePasting(false); }},
        {"carefulApps", &Preferences::carefulAppsChanged, [](auto& p) { p.setCarefulApps({}); }},
        {"thisMacOnly", &Preferences::thisMacOnlyChanged, [](auto& p) { p.setThisMacOnly(false); }},
        {"pasteOnce", &Preferences::pasteOnceChanged, [](auto& p) { p.setPasteOnce(true); }},
        {"offerCleanCopy", &Preferences::offerCleanCopyChanged, [](auto& p) { p.setOfferCleanCopy(false); }},
        {"oldKeyDays", &Preferences::oldKeyDaysChanged, [](auto& p) { p.setOldKeyDays(0); }},
        {"ignoredApps", &Preferences::ignoredAppsChanged, [](auto& p) { p.editIgnoredApps([](Strings&) {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        test::MemoryDefaults defaults;
        Preferences preferences(defaults);
        std::vector<std::string> emitted;
        // Every setting's signal is connected, so a stray emission shows up beside the expected
        // key.
        for (const Case& other : cases)
            QObject::connect(&preferences, other.own, [&emitted, &other] { emitted.emplace_back(other.key); });
        std::vector<std::string> changed;
        QObject::connect(&preferences, &Preferences::changed,
                         [&changed](std::string_view key) { changed.emplace_back(key); });
        c.change(preferences);
        EXPECT_EQ(emitted, Strings{c.key});
        EXPECT_EQ(changed, Strings{c.key});
        // Exactly one write, to this key alone.
        EXPECT_EQ(defaults.writes, (std::map<std::string, int, std::less<>>{{c.key, 1}}));
    }
}

TEST(PreferencesWrite, GenericAccessIsTheTypedAccess) {
    test::MemoryDefaults defaults;
    Preferences preferences(defaults);
    // get returns the typed value; for a list it is a reference to the same storage that
    // carefulApps() returns.
    EXPECT_EQ(preferences.get(Settings::oldKeyDays), 90);
    EXPECT_EQ(&preferences.get(Settings::carefulApps), &preferences.carefulApps());

    std::vector<std::string> changed;
    QObject::connect(&preferences, &Preferences::changed,
                     [&changed](std::string_view key) { changed.emplace_back(key); });
    preferences.set(Settings::oldKeyDays, 30);
    // The repeated equal set adds a second write but no second changed signal.
    preferences.set(Settings::oldKeyDays, 30);
    preferences.set(Settings::keep, Keep::forever);
    preferences.edit(Settings::ignoredApps, [](Strings& apps) { apps.push_back("org.example.App"); });
    EXPECT_EQ(preferences.oldKeyDays(), 30);
    EXPECT_EQ(preferences.keep(), Keep::forever);
    EXPECT_EQ(preferences.ignoredApps(), Strings{"org.example.App"});
    EXPECT_EQ(changed, (Strings{"oldKeyDays", "keep", "ignoredApps"}));
    EXPECT_EQ(defaults.writes["oldKeyDays"], 2);
    EXPECT_EQ(defaults.values["keep"], "forever");
}

// A truncated file gives defaults, logs one error under the app category and is left as it was
// until the next write.
TEST(PreferencesStore, CorruptFileGivesDefaultsStaysAndIsLogged) {
    test::LogCapture log;
    StoredSuite suite("{\"clearAfter\": 5,");
    JsonDefaults defaults(suite.file);
    Preferences preferences(defaults);
    EXPECT_EQ(preferences.clearAfter(), 60);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::error);
    EXPECT_EQ(log.lines()[0].category, "app");

    std::ifstream in(suite.file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"clearAfter\": 5,");

    preferences.setClearAfter(10); // the next write replaces the file whole
    // A fresh store reads the rewritten file as valid JSON holding the new value.
    JsonDefaults reread(suite.file);
    EXPECT_EQ(reread.exactInteger("clearAfter"), 10);
}

TEST(CarefulAppsTable, DefaultListIsEveryRowOutsideBrowsers) {
    const auto& known = CarefulApps::known();
    // The table has 22 rows. defaultOn is the 16 rows that are not browsers, in table order.
    ASSERT_EQ(known.size(), 22u);
    EXPECT_EQ(known.front().id(), "com.tinyspeck.slackmacgap");
    EXPECT_EQ(known.back().id(), "com.microsoft.edgemac");
    const Strings expected = {"com.tinyspeck.slackmacgap",
                              "com.hnc.Discord",
                              "com.apple.MobileSMS",
                              "com.microsoft.teams2",
                              "net.whatsapp.WhatsApp",
                              "ru.keepcoder.Telegram",
                              "org.whispersystems.signal-desktop",
                              "us.zoom.xos",
                              "com.apple.mail",
                              "com.readdle.smartemail-Mac",
                              "com.openai.chat",
                              "com.anthropic.claudefordesktop",
                              "com.google.Gemini",
                              "ai.perplexity.mac",
                              "notion.id",
                              "com.linear"};
    EXPECT_EQ(CarefulApps::defaultOn(), expected);
}

TEST(CarefulAppsTable, LinuxIdentitiesMatchTheirRow) {
    const Strings& stored = CarefulApps::defaultOn();
    AppIdentity signal{"Signal", "signal-desktop", {"Signal", "signal-desktop"}};
    AppIdentity flatpakSlack{"Slack", "com.slack.Slack", {"com.slack.Slack", "Slack"}};
    AppIdentity firefox{"Firefox ESR", "firefox-esr", {"firefox-esr"}};
    AppIdentity terminal{"Terminal", "org.gnome.Terminal", {"gnome-terminal-server"}};
    // Linux identities match a row by id or alias, so signal-desktop and the flatpak Slack id
    // match entries stored under the row's id.
    EXPECT_TRUE(CarefulApps::contains(stored, signal));
    EXPECT_TRUE(CarefulApps::contains(stored, flatpakSlack));
    EXPECT_FALSE(CarefulApps::contains(stored, firefox)); // browsers are off by default
    // A browser matches once its row's id is stored.
    EXPECT_TRUE(CarefulApps::contains({"org.mozilla.firefox"}, firefox));
    EXPECT_FALSE(CarefulApps::contains(stored, terminal));
    EXPECT_TRUE(CarefulApps::contains({"org.gnome.Terminal"}, terminal)); // an app of no row, stored by its own id

    // storedID gives the row's id for a known app and the identity's own id otherwise; an empty
    // identity gives "".
    EXPECT_EQ(CarefulApps::storedID(flatpakSlack), "com.tinyspeck.slackmacgap");
    EXPECT_EQ(CarefulApps::storedID(terminal), "org.gnome.Terminal");
    EXPECT_EQ(CarefulApps::storedID(AppIdentity{}), "");
}

TEST(PickerShortcutTable, RawValuesAndKeys) {
    // Raw values round-trip for every case, and fromRawValue is case-sensitive.
    for (PickerShortcut shortcut : PickerShortcuts::allCases)
        EXPECT_EQ(PickerShortcuts::fromRawValue(PickerShortcuts::rawValue(shortcut)), shortcut);
    EXPECT_EQ(PickerShortcuts::fromRawValue("controloptionV"), std::nullopt);
    EXPECT_EQ(PickerShortcuts::text(PickerShortcut::controlOptionV), "Ctrl+Alt+V");
    EXPECT_EQ(PickerShortcuts::text(PickerShortcut::shiftCommandV), "Shift+Super+V");
    // Every choice is a distinct chord and none is the plain paste key.
    for (PickerShortcut a : PickerShortcuts::allCases) {
        const auto mods = PickerShortcuts::modifiers(a);
        // Control alone is the plain paste chord, so no choice may use just that.
        EXPECT_NE(mods, (PickerShortcuts::Modifiers{.control = true}));
        // Modifier sets are compared pairwise, so no two choices share the same set.
        for (PickerShortcut b : PickerShortcuts::allCases) {
            if (a != b) {
                EXPECT_NE(mods, PickerShortcuts::modifiers(b));
            }
        }
    }
}

} // namespace
} // namespace mulvo
