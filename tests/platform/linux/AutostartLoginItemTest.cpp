/*
 * Tests AutostartLoginItem, which writes, rewrites or hides a desktop autostart entry. The fixture
 * points XDG_CONFIG_HOME and XDG_CONFIG_DIRS into a temporary folder, so entry() is the per-user
 * file and systemEntry() the system one. standIn() writes a shell script the entry can start.
 * launched() runs the entry through `gio launch` and returns the arguments the script recorded.
 * The tests cover quoting of awkward program paths, which hand-written entries count as on, hiding
 * a system entry, and failures that are logged.
 */
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/DesktopEntries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

// A stand-in program that writes each argument it gets on a line of `out`;
// `out` appears whole, once written.
std::filesystem::path standIn(const std::filesystem::path& folder, const std::filesystem::path& out) {
    std::filesystem::create_directories(folder);
    auto program = folder / "mulvo";
    // The script writes to a .part file and then renames it, so the polling in launched() never
    // sees a half-written file. printf prints each argument on its own line, so an argument
    // holding spaces stays one line.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                           << ".part' && mv '" << out.string() << ".part' '" << out.string() << "'\n";
    // owner_all gives the owner read, write and execute, so the launcher can run the script.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

class AutostartLoginItemTest : public testing::Test {
protected:
    std::filesystem::path entry() const {
        return folder.path() / "config" / "autostart" / "studio.orlimont.mulvo.desktop";
    }
    std::filesystem::path systemEntry() const {
        return folder.path() / "xdg" / "autostart" / "studio.orlimont.mulvo.desktop";
    }
    void write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // What GLib's launcher gives the program it starts from the entry.
    std::string launched() {
        const auto out = folder.path() / "arguments";
        const std::string command = "gio launch '" + entry().string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        // A limit only a broken build reaches.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Polls every 10 ms until the renamed output file appears or the limit passes.
        while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return test::fileBytes(out);
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const auto& line : logs.lines())
            if (line.level == LogLevel::error) found.push_back(line.message);
        return found;
    }

    test::TempFolder folder;
    test::LogCapture logs;
    // Members initialise in declaration order, so `folder` exists before these environment values
    // are built from its path.
    test::ScopedEnv config{"XDG_CONFIG_HOME", (folder.path() / "config").string()};
    test::ScopedEnv dirs{"XDG_CONFIG_DIRS", (folder.path() / "xdg").string()};
};

TEST_F(AutostartLoginItemTest, TheEntryStartsTheProgramWithOneArgument) {
    // The first name holds a space, single and double quotes, a dollar sign and a backslash; the
    // second holds a percent sign. The Exec line must escape all of these so the program still
    // gets exactly one argument.
    for (const char* name : {R"(app dir/it's "q" $HOME \x)", "100% sure"}) {
        SCOPED_TRACE(name);
        // Removing the previous round's output makes launched() wait for this round's file.
        std::filesystem::remove_all(folder.path() / "arguments");
        const auto program = standIn(folder.path() / name, folder.path() / "arguments");
        AutostartLoginItem item(program);
        EXPECT_FALSE(item.isOn());
        item.set(true);
        EXPECT_TRUE(item.isOn());
        EXPECT_EQ(launched(), "--autostart\n");
        struct stat info {};
        ASSERT_EQ(::stat(entry().c_str(), &info), 0);
        // The entry is expected to be readable by all and writable only by its owner.
        EXPECT_EQ(info.st_mode & 0777, 0644u);
        // Parsing the Exec key back must yield the same program path, so escaping and unescaping
        // agree.
        EXPECT_EQ(AutostartLoginItem::execProgram(DesktopEntries::mainGroup(test::fileBytes(entry()))["Exec"]),
                  program.string());
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(AutostartLoginItemTest, OnlyAnEnabledEntryOfThisProgramIsOn) {
    const auto program = standIn(folder.path() / "bin", folder.path() / "arguments");
    AutostartLoginItem item(program);
    const std::string exec = "Exec=\"" + program.string() + "\" --autostart\n";
    // Each case writes an entry by hand. The expected results say that only an Application entry
    // whose main group has an Exec naming this program, and that is neither hidden nor disabled,
    // counts as on.
    const struct {
        const char* what;
        std::string text;
        bool on;
    } cases[] = {
        {"an application entry of this program", "[Desktop Entry]\nType=Application\n" + exec, true},
        {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n" + exec, false},
        {"disabled", "[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n" + exec, false},
        {"another program (a moved install)", "[Desktop Entry]\nType=Application\nExec=/opt/old/mulvo --autostart\n",
         false},
        {"no application", "[Desktop Entry]\nType=Link\n" + exec, false},
        {"keys outside the main group", "[Desktop Entry]\nType=Application\n[Extra]\n" + exec, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(entry(), c.text);
        EXPECT_EQ(item.isOn(), c.on);
    }
    // The last case left a non-matching entry; set(true) is expected to overwrite it so the item
    // is on.
    item.set(true);
    EXPECT_TRUE(item.isOn()) << "switching on rewrites an entry left behind";
}

TEST_F(AutostartLoginItemTest, SwitchingOffRemovesTheEntryOrHidesTheSystemOne) {
    const auto program = standIn(folder.path() / "bin", folder.path() / "arguments");
    AutostartLoginItem item(program);
    item.set(true);
    item.set(false);
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_FALSE(item.isOn());

    // A matching entry under XDG_CONFIG_DIRS with no per-user entry also counts as on.
    write(systemEntry(), "[Desktop Entry]\nType=Application\nExec=\"" + program.string() + "\" --autostart\n");
    EXPECT_TRUE(item.isOn()) << "the system's entry starts it";
    item.set(false);
    EXPECT_FALSE(item.isOn());
    // With a system entry present, switching off writes a per-user entry holding Hidden=true
    // instead of just removing a file.
    EXPECT_NE(test::fileBytes(entry()).find("Hidden=true\n"), std::string::npos);
    item.set(true);
    EXPECT_TRUE(item.isOn());
    EXPECT_TRUE(errors().empty());
}

TEST_F(AutostartLoginItemTest, FailuresAreLoggedAndChangeNothing) {
    const struct {
        const char* what;
        std::string folderName;
        bool blockEntry;
        std::string logged;
    } cases[] = {
        {"a line break in the path", "line\nbreak", false,
         "Couldn't change the login item: autostart can't start a program whose path holds a line break or a "
         "control character"},
        {"a folder where the entry should be", "bin", true, "Couldn't change the login item: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture capture;
        // Removing config between cases means only the second case finds a folder where the entry
        // goes.
        std::filesystem::remove_all(folder.path() / "config");
        // A directory at the entry path, with a child so it is not empty, makes writing the entry
        // fail with "Is a directory".
        if (c.blockEntry) std::filesystem::create_directories(entry() / "inside");
        AutostartLoginItem item(standIn(folder.path() / c.folderName, folder.path() / "arguments"));
        item.set(true);
        EXPECT_FALSE(item.isOn());
        std::vector<std::string> logged;
        for (const auto& line : capture.lines())
            if (line.level == LogLevel::error) logged.push_back(line.message);
        // Each case must log exactly one error, with the quoted text.
        EXPECT_EQ(logged, std::vector<std::string>{c.logged});
    }
}

} // namespace
} // namespace mulvo
