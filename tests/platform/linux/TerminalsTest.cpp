/*
 * Writes two desktop entries into a temporary data home, points XDG_DATA_DIRS at a missing folder,
 * and checks the paste keys Terminals::pasteKeys gives for identities known by entry id, by window
 * class or by executable name.
 */
#include "platform/linux/Terminals.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/linux/DesktopEntries.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

// An entry in the TerminalEmulator category whose id has no known keys gets none, while a known
// terminal gets its own keys.
TEST(TerminalsTest, KnownTerminalsGetTheirKeysOthersInTheCategoryNone) {
    test::TempFolder data;
    const auto folder = data.path() / "applications";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "org.example.Term.desktop")
        << "[Desktop Entry]\nType=Application\nName=Term\nExec=term\nCategories=System;TerminalEmulator;\n";
    std::ofstream(folder / "org.example.Edit.desktop")
        << "[Desktop Entry]\nType=Application\nName=Edit\nExec=edit\nCategories=Utility;TextEditor;\n";
    test::ScopedEnv home("XDG_DATA_HOME", data.path().string());
    test::ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "none").string());
    DesktopEntries entries;

    using Terminals::PasteKeys;
    // Case names suggest that class matches are whole-name and case-insensitive, and that the
    // first listed name decides ("kitty" before "xterm"). An id with no entry falls back to
    // control.
    const struct {
        const char* name;
        AppIdentity app;
        PasteKeys keys;
    } cases[] = {
        {"unknown entry with TerminalEmulator", {"Term", "org.example.Term", {"term"}}, PasteKeys::none},
        {"entry without it", {"Edit", "org.example.Edit", {"edit"}}, PasteKeys::control},
        {"bare XTerm window", {std::nullopt, std::nullopt, {"XTerm", "xterm"}}, PasteKeys::none},
        {"XTerm through its entry", {"XTerm", "debian-xterm", {"XTerm", "xterm"}}, PasteKeys::none},
        {"bare URxvt window", {std::nullopt, std::nullopt, {"URxvt", "urxvt"}}, PasteKeys::none},
        {"a terminal by its window class", {"Konsole", "org.kde.konsole", {"konsole"}}, PasteKeys::controlShift},
        {"a class in another case", {std::nullopt, std::nullopt, {"alacritty"}}, PasteKeys::controlShift},
        {"the class before the executable", {std::nullopt, std::nullopt, {"kitty", "xterm"}}, PasteKeys::controlShift},
        {"a class that only starts like one", {std::nullopt, std::nullopt, {"XTermination"}}, PasteKeys::control},
        {"an id no entry has", {"Gone", "org.example.Gone", {}}, PasteKeys::control},
    };
    for (const auto& c : cases) EXPECT_EQ(Terminals::pasteKeys(c.app, entries), c.keys) << c.name;
    // The Categories value is split on ';' with the trailing empty part dropped.
    EXPECT_EQ(entries.byID("org.example.Term")->categories, (std::vector<std::string>{"System", "TerminalEmulator"}));
}

} // namespace
} // namespace mulvo
