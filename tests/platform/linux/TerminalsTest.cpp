#include "platform/linux/Terminals.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/linux/DesktopEntries.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

TEST(TerminalsTest, AnEntryInTheTerminalCategoryOrABareTerminalWindow) {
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

    const struct {
        const char* name;
        AppIdentity app;
        bool terminal;
    } cases[] = {
        {"entry with TerminalEmulator", {"Term", "org.example.Term", {"term"}}, true},
        {"entry without it", {"Edit", "org.example.Edit", {"edit"}}, false},
        {"bare XTerm window", {std::nullopt, std::nullopt, {"xterm", "XTerm"}}, true},
        {"bare URxvt window", {std::nullopt, std::nullopt, {"urxvt", "URxvt"}}, true},
        {"a class that only starts like one", {std::nullopt, std::nullopt, {"XTermination"}}, false},
        {"an id no entry has", {"Gone", "org.example.Gone", {}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Terminals::isTerminal(c.app, entries), c.terminal) << c.name;
    EXPECT_EQ(entries.byID("org.example.Term")->categories, (std::vector<std::string>{"System", "TerminalEmulator"}));
}

} // namespace
} // namespace mulvo
