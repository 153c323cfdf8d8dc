/*
 * Tests reading desktop entry and bus service files from the XDG data folders, naming a running
 * process by its desktop entry, and the test clock's timer order. Each folder test points
 * XDG_DATA_HOME and XDG_DATA_DIRS into a temporary folder, so only the files it writes are seen.
 * parse() reads one entry's text, load() reads one file, and a DesktopEntries object scans the
 * folders. ProcessApps is checked against a forked child, and ManualClock by advancing time in
 * steps.
 */
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/linux/DesktopEntries.h"
#include "platform/linux/ProcessApps.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

TEST(DesktopEntriesTest, ParsesTheMainGroup) {
    // The locale de_DE.UTF-8 picks Name[de] over Name. Exec yields the program after env and its
    // variable, with the quotes removed. Spaces around '=' are trimmed, and the action group's
    // keys are ignored.
    const auto entry = DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
                                             "Exec=env GTK_DEBUG=1 \"/opt/my app/run\" %U\nStartupWMClass=Nautilus\n"
                                             "Icon = org.example.Files\n"
                                             "[Desktop Action new]\nName=Other\nExec=other\n",
                                             "org.example.Files", "de_DE.UTF-8");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Dateien");
    EXPECT_EQ(entry->program, "/opt/my app/run");
    EXPECT_EQ(entry->startupWMClass, "Nautilus");
    EXPECT_EQ(entry->icon, "org.example.Files");
    // A Link entry and a hidden Application entry both give no result.
    EXPECT_FALSE(DesktopEntries::parse("[Desktop Entry]\nType=Link\nName=x\n", "x", "C"));
    EXPECT_FALSE(DesktopEntries::parse("[Desktop Entry]\nType=Application\nHidden=true\n", "x", "C"));
}

TEST(DesktopEntriesTest, ReadsOnlyRegularFiles) {
    test::TempFolder data;
    const auto folder = data.path() / "applications";
    std::filesystem::create_directories(folder);
    // Opening a FIFO for reading would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo((folder / "blocker.desktop").c_str(), 0600), 0);
    std::ofstream(folder / "real.desktop") << "[Desktop Entry]\nType=Application\nName=Real\nExec=real\n";
    test::ScopedEnv home("XDG_DATA_HOME", data.path().string());
    // Pointing XDG_DATA_DIRS at a folder that does not exist keeps system entries out of the
    // result.
    test::ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "none").string());

    DesktopEntries entries;
    const auto& all = entries.all();
    // Only the regular file is listed; the FIFO is skipped.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "Real");
}

TEST(DesktopEntriesTest, LoadsOneFileWithTheIdOfItsPlace) {
    test::TempFolder data;
    std::filesystem::create_directories(data.path() / "share" / "applications" / "kde");
    std::filesystem::create_directories(data.path() / "elsewhere");
    const std::string text = "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n";
    std::ofstream(data.path() / "share" / "applications" / "kde" / "org.kde.tool.desktop") << text;
    std::ofstream(data.path() / "elsewhere" / "org.kde.tool.desktop") << text;
    std::ofstream(data.path() / "elsewhere" / "site.desktop") << "[Desktop Entry]\nType=Link\nName=Site\n";
    test::ScopedEnv home("XDG_DATA_HOME", (data.path() / "home").string());
    test::ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "share").string());

    const struct {
        std::filesystem::path file;
        std::optional<std::string> id;
    } cases[] = {
        {data.path() / "share" / "applications" / "kde" / "org.kde.tool.desktop", "kde-org.kde.tool"},
        {data.path() / "share" / "applications" / "kde" / ".." / "kde" / "org.kde.tool.desktop", "kde-org.kde.tool"},
        {data.path() / "elsewhere" / "org.kde.tool.desktop", "org.kde.tool"},
        {data.path() / "elsewhere" / "site.desktop", std::nullopt},
        {data.path() / "elsewhere" / "missing.desktop", std::nullopt},
        {data.path() / "elsewhere", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto entry = DesktopEntries::load(c.file);
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, c.id);
        // When an entry loads, its name must be Tool; with no entry the check compares Tool with
        // itself.
        EXPECT_EQ(entry ? entry->name : "Tool", "Tool");
    }
}

TEST(DesktopEntriesTest, ReadsTheBusServicesOfTheDataFolders) {
    test::TempFolder data;
    const auto home = data.path() / "home" / "dbus-1" / "services";
    const auto share = data.path() / "share" / "dbus-1" / "services";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(share);
    std::ofstream(home / "org.example.Notes.service") << "[D-BUS Service]\nName=org.example.Notes\nExec=/opt/notes-d\n";
    std::ofstream(share / "org.example.Notes.service")
        << "[D-BUS Service]\nName=org.example.Notes\nExec=/usr/libexec/notes-d\n";
    std::ofstream(share / "org.example.Clip.service")
        << "# the bus starts it\n[D-BUS Service]\nName = org.example.Clip\nExec=\"/usr/lib/clip d\" --bus\n";
    std::ofstream(share / "org.example.Nameless.service") << "[D-BUS Service]\nExec=/usr/libexec/nameless\n";
    std::ofstream(share / "org.example.Other.conf") << "[D-BUS Service]\nName=org.example.Other\nExec=/bin/other\n";
    test::ScopedEnv homeDir("XDG_DATA_HOME", (data.path() / "home").string());
    test::ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "share").string());

    DesktopEntries entries;
    // The home service shadows the share service of the same name. A comment line and spaces
    // around '=' are accepted, and a quoted Exec gives its program path. The nameless file and the
    // .conf file are skipped. Notes is listed before Clip.
    EXPECT_EQ(entries.services(), (std::vector<DbusService>{{"org.example.Notes", "/opt/notes-d"},
                                                            {"org.example.Clip", "/usr/lib/clip d"}}));
}

TEST(ProcessAppsTest, AProcessIsNamedByItsDesktopEntry) {
    test::TempFolder data;
    std::filesystem::create_directories(data.path() / "applications" / "vendor");
    std::ofstream(data.path() / "applications" / "vendor" / "sleeper.desktop")
        << "[Desktop Entry]\nType=Application\nName=Sleeper\nExec=sleep 30\n";
    test::ScopedEnv home("XDG_DATA_HOME", data.path().string());
    test::ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "none").string());

    // The child replaces itself with sleep 30; _exit(127) runs only if exec fails.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("sleep", "sleep", "30", nullptr);
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    ProcessApps apps;
    std::optional<RunningApp> app;
    // The child has run exec once its comm reads "sleep".
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // describe() is polled until the process reads as sleep, since right after fork the child
    // still runs this test's own program.
    while ((!app || app->process != "sleep") && std::chrono::steady_clock::now() < limit) {
        app = apps.describe(child);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->identity.name, "Sleeper");
    // The id comes from applications/vendor/sleeper.desktop by the same dash rule as load().
    EXPECT_EQ(app->identity.bundleID, "vendor-sleeper");
    EXPECT_TRUE(app->identity.matches("sleep"));
    // Once the child is killed and reaped its pid is gone, so describe() returns nothing.
    EXPECT_FALSE(apps.describe(child)); // reaped: gone
}

TEST(ManualClockTest, DelaysFromATenthOfASecondToAnHour) {
    test::ManualClock clock;
    const WallTime start = clock.now();
    std::vector<std::string> ran;
    clock.after(Seconds(3600), [&] { ran.push_back("hour"); });
    const TimerHandle cancelled = clock.after(Seconds(60), [&] { ran.push_back("cancelled"); });
    // The nested timer is set at 0.4 s for 0.6 s more, so it is due at 1.0 s.
    clock.after(Seconds(0.4), [&] {
        ran.push_back("save");
        clock.after(Seconds(0.6), [&] { ran.push_back("nested"); });
    });
    TimerHandle poll = clock.every(Seconds(0.1), [&] { ran.push_back("poll"); });
    cancelled.cancel();

    clock.advance(Seconds(0.45));
    // Polls run at 0.1, 0.2 and 0.3 s. At 0.4 s both the save and a poll are due, and the save
    // runs first. The cancelled timer never runs.
    EXPECT_EQ(ran, (std::vector<std::string>{"poll", "poll", "poll", "save", "poll"}));
    poll.cancel();
    ran.clear();
    // 0.45 plus 3599.55 makes exactly 3600 s in total. The nested timer at 1.0 s runs before the
    // hour, and no timer is left pending.
    clock.advance(Seconds(3599.55));
    EXPECT_EQ(ran, (std::vector<std::string>{"nested", "hour"}));
    EXPECT_EQ(clock.now() - start, std::chrono::seconds(3600));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

} // namespace
} // namespace mulvo
