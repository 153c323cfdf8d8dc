/*
 * Checks how a running process is matched to an application. `ProcessSandbox::app` reads three
 * texts (a flatpak info file, the process's cgroup lines and its NUL-separated environment) and
 * yields the sandboxed app, if any. `ProcessApps::identify` combines that result with the
 * process's executable and name, desktop entries, D-Bus services and an optional window class into
 * a bundle ID, a display name and aliases. Each test is a table of cases run in a loop, with the
 * case's label attached to any failure.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/ProcessApps.h"
#include "platform/linux/ProcessSandbox.h"

namespace mulvo {
namespace {

using namespace std::string_literals;

// An ordinary cgroup v2 app scope with no sandbox in it, used where only the environment should
// decide the answer.
constexpr std::string_view plainCgroup = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                         "app-gnome-org.gnome.Terminal-4182.scope\n";
// A snap run scope, `snap.<snap>.<app>-<uuid>.scope`: the cases expect the snap's name first and
// `<snap>_<app>` as the second field.
constexpr std::string_view snapScope = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                       "snap.firefox.firefox-2c1f7e0e-9b1a-4c8e-a1f5-0b6d3c2e9f41.scope\n";

TEST(ProcessSandboxTest, FlatpakAndSnapFromTheirFiles) {
    // `files` holds the info text, the cgroup text and the environment, in that order; `app` is
    // the expected result, or nullopt for no sandbox.
    struct Case {
        const char* name;
        SandboxFiles files;
        std::optional<SandboxApp> app;
    };
    // A flatpak info file whose `name` sits under `[Application]`; the `[Instance]` keys after it
    // must not change the answer.
    const std::string info = "[Application]\nname=org.mozilla.firefox\nruntime=runtime/org.freedesktop.Platform/"
                             "x86_64/23.08\n\n[Instance]\ninstance-id=1874563209\nbranch=stable\n";
    // The cases fix an order of sources: the info file wins over a flatpak scope, and either wins
    // over the environment. `FLATPAK_ID` must be a whole variable name, and an empty value or a
    // scope without its trailing number or uuid yields nothing. A snap hook, or
    // `SNAP_INSTANCE_NAME` alone, gives the snap's name with no second field. For example,
    // `snap.nextcloud.php-fpm.service` gives {"nextcloud", "nextcloud_php-fpm"}.
    const Case cases[] = {
        {"no sandbox", {"", std::string(plainCgroup), "HOME=/home/u\0LANG=C\0"s}, std::nullopt},
        {"nothing readable", {}, std::nullopt},
        {"flatpak info", {info, "", ""}, SandboxApp{"org.mozilla.firefox", "org.mozilla.firefox"}},
        {"flatpak info with CRLF",
         {"[Application]\r\nname=org.gnome.Maps\r\n", "", ""},
         SandboxApp{"org.gnome.Maps", "org.gnome.Maps"}},
        {"a name outside [Application] is not the app",
         {"[Instance]\nname=other\n[Application]\nname=org.gnome.Maps\n", "", ""},
         SandboxApp{"org.gnome.Maps", "org.gnome.Maps"}},
        {"flatpak info wins over the scope",
         {info, "0::/user.slice/app.slice/app-flatpak-org.other.App-3351.scope\n", ""},
         SandboxApp{"org.mozilla.firefox", "org.mozilla.firefox"}},
        {"flatpak scope, cgroup v2",
         {"", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-com.spotify.Client-84211.scope\n",
          ""},
         SandboxApp{"com.spotify.Client", "com.spotify.Client"}},
        {"flatpak scope among v1 hierarchies",
         {"",
          "12:pids:/user.slice/user-1000.slice\n"
          "1:name=systemd:/user.slice/user-1000.slice/user@1000.service/app-flatpak-org.gimp.GIMP-1234.scope\n",
          ""},
         SandboxApp{"org.gimp.GIMP", "org.gimp.GIMP"}},
        {"flatpak scope without its number", {"", "0::/app.slice/app-flatpak-.scope\n", ""}, std::nullopt},
        {"FLATPAK_ID alone",
         {"", std::string(plainCgroup), "PATH=/app/bin\0FLATPAK_ID=org.kde.kate\0"s},
         SandboxApp{"org.kde.kate", "org.kde.kate"}},
        {"a variable that only ends in FLATPAK_ID", {"", "", "MY_FLATPAK_ID=x\0"s}, std::nullopt},
        {"snap scope",
         {"", std::string(snapScope), "SNAP_INSTANCE_NAME=firefox\0"s},
         SandboxApp{"firefox", "firefox_firefox"}},
        {"snap app with dashes",
         {"", "0::/user.slice/snap.signal-desktop.signal-desktop-0f4e3c2b-1a2b-4c3d-8e9f-a0b1c2d3e4f5.scope\n", ""},
         SandboxApp{"signal-desktop", "signal-desktop_signal-desktop"}},
        {"snap service",
         {"", "0::/system.slice/snap.nextcloud.php-fpm.service\n", ""},
         SandboxApp{"nextcloud", "nextcloud_php-fpm"}},
        {"snap hook: the snap only",
         {"", "0::/user.slice/snap.firefox.hook.configure-2c1f7e0e-9b1a-4c8e-a1f5-0b6d3c2e9f41.scope\n",
          "SNAP_NAME=firefox\0SNAP_INSTANCE_NAME=firefox\0"s},
         SandboxApp{"firefox", std::nullopt}},
        {"snap scope without a uuid is no run scope",
         {"", "0::/user.slice/snap.firefox.firefox-1234.scope\n", ""},
         std::nullopt},
        {"SNAP_INSTANCE_NAME alone",
         {"", std::string(plainCgroup), "SNAP_INSTANCE_NAME=code_insiders\0"s},
         SandboxApp{"code_insiders", std::nullopt}},
        {"an empty SNAP_INSTANCE_NAME", {"", "", "SNAP_INSTANCE_NAME=\0"s}, std::nullopt},
    };
    // Streaming the case's name makes a failing case name itself, since the loop has no other
    // label.
    for (const Case& c : cases) EXPECT_EQ(ProcessSandbox::app(c.files), c.app) << c.name;
}

// Builds a desktop entry from an id, a display name, a program path and an optional window class,
// leaving the remaining fields empty or false.
DesktopEntry entry(std::string id, std::string name, std::string program, std::string wmClass = "") {
    return DesktopEntry{std::move(id), std::move(name), std::move(program), std::move(wmClass), "", false, {}, {}};
}

TEST(ProcessAppsTest, IdentifiesFromEntriesSandboxAndWindowClass) {
    // Two entries name a launcher as their program, so a process's executable can never match
    // them; only the sandbox result can lead to those ids.
    const std::vector<DesktopEntry> entries = {
        entry("org.mozilla.firefox", "Firefox (Flatpak)", "/usr/bin/flatpak"),
        entry("firefox_firefox", "Firefox (snap)", "/usr/bin/snap"),
        entry("org.gnome.Terminal", "Terminal", "/usr/libexec/gnome-terminal-server"),
        entry("com.visualstudio.code", "Visual Editor", "/usr/share/code/code", "Code"),
        entry("code", "Other Editor", "/usr/bin/other-code"),
        entry("gimp", "GIMP", "/usr/bin/gimp-2.10"),
        entry("xterm", "XTerm", "/usr/bin/xterm"),
    };
    // `bundleID` and `aliases` are the expected results, with aliases compared in order.
    struct Case {
        const char* name;
        RunningApp app;
        std::optional<SandboxApp> sandbox;
        std::optional<WindowClass> windowClass;
        std::optional<std::string> bundleID;
        std::vector<std::string> aliases;
    };
    // Every case uses the same pid; only the executable path and the process name differ.
    const auto running = [](std::string executable, std::string process) {
        RunningApp app;
        app.pid = 4242;
        app.executable = std::move(executable);
        app.process = std::move(process);
        return app;
    };
    // In these cases the aliases hold the window class (second field first) and the executable and
    // process names, each once and never equal to the bundle ID. For example, class {"code",
    // "Code"} with executable `/opt/code/code` gives {"Code", "code"}, and a bundle ID of "xterm"
    // leaves the xterm case with none. An entry's window class outranks an entry id equal to the
    // class, and a class matches an id regardless of letter case ("Gimp" finds "gimp").
    const Case cases[] = {
        {"flatpak: its entry",
         running("/app/lib/firefox/firefox", "firefox"),
         SandboxApp{"org.mozilla.firefox", "org.mozilla.firefox"},
         WindowClass{"Navigator", "firefox"},
         "org.mozilla.firefox",
         {"firefox", "Navigator"}},
        {"snap: its entry, though its program is snap's launcher",
         running("/snap/firefox/4173/usr/lib/firefox/firefox", "firefox"),
         SandboxApp{"firefox", "firefox_firefox"},
         std::nullopt,
         "firefox_firefox",
         {"firefox"}},
        {"flatpak without an entry: the id",
         running("/app/bin/tool", "tool"),
         SandboxApp{"org.example.Tool", "org.example.Tool"},
         std::nullopt,
         "org.example.Tool",
         {"tool"}},
        {"snap of an unknown app: the snap's name",
         running("/snap/tool/1/bin/tool", "tool"),
         SandboxApp{"tool", std::nullopt},
         std::nullopt,
         "tool",
         {}},
        {"the executable",
         running("/usr/libexec/gnome-terminal-server", "gnome-terminal-"),
         std::nullopt,
         std::nullopt,
         "org.gnome.Terminal",
         {"gnome-terminal-server", "gnome-terminal-"}},
        {"StartupWMClass before the id",
         running("/opt/code/code", "code"),
         std::nullopt,
         WindowClass{"code", "Code"},
         "com.visualstudio.code",
         {"Code", "code"}},
        {"the window class as an id in any case",
         running("/opt/gimp/bin/gimp-2.99", "gimp-2.99"),
         std::nullopt,
         WindowClass{"gimp-2.99", "Gimp"},
         "gimp",
         {"Gimp", "gimp-2.99"}},
        {"the program's name", running("/opt/xterm/xterm", "xterm"), std::nullopt, std::nullopt, "xterm", {}},
        {"nothing known",
         running("/opt/nothing/thing", "thing"),
         std::nullopt,
         WindowClass{"thing", "Thing"},
         std::nullopt,
         {"Thing", "thing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing no D-Bus services leaves entries, the sandbox and the window class as the only
        // sources.
        const AppIdentity identity = ProcessApps::identify(c.app, entries, {}, c.sandbox, c.windowClass);
        EXPECT_EQ(identity.bundleID, c.bundleID);
        EXPECT_EQ(identity.aliases, c.aliases);
        // The name is the entry's, and only an entry gives one.
        const auto named = std::find_if(entries.begin(), entries.end(),
                                        [&](const DesktopEntry& e) { return e.id == identity.bundleID; });
        // A name is expected exactly when the bundle ID is some entry's id; an ID taken from a
        // sandbox or a program name carries none.
        EXPECT_EQ(identity.name, named == entries.end() ? std::nullopt : std::optional(named->name));
    }
}

// Clipboard managers as their packages install them: each is named by its
// application, found from the files as written.
TEST(ProcessAppsTest, NamesADaemonOrAWrappedProgramByItsApplication) {
    // Entry texts as installed, parsed below with the "C" locale; the cases reach them through
    // `Exec` (first word only, arguments ignored) or through a D-Bus service.
    const std::vector<std::pair<std::string, std::string>> entryFiles = {
        {"com.github.hluk.copyq", "[Desktop Entry]\nName=CopyQ\nGenericName=Clipboard Manager\n"
                                  "Exec=copyq --start-server show\nType=Application\n"},
        {"org.gnome.GPaste.Preferences", "[Desktop Entry]\nName=GPaste Preferences\n"
                                         "Exec=/usr/libexec/gpaste/gpaste-preferences\nType=Application\n"},
        {"org.gnome.GPaste.Ui", "[Desktop Entry]\nName=GPaste\nExec=/usr/libexec/gpaste/gpaste-ui\n"
                                "DBusActivatable=true\nType=Application\n"},
        {"clipit", "[Desktop Entry]\nName=ClipIt\nExec=clipit\nType=Application\n"},
        {"org.example.Notes", "[Desktop Entry]\nName=Notes\nExec=notes\nType=Application\n"},
    };
    // The last service file has no `Exec`, so parsing refuses it and four services remain.
    const std::vector<std::string> serviceFiles = {
        "[D-BUS Service]\nName=org.gnome.GPaste\nExec=/usr/libexec/gpaste/gpaste-daemon\n",
        "[D-BUS Service]\nName=org.gnome.GPaste.Ui\nExec=/usr/libexec/gpaste/gpaste-ui --gapplication-service\n",
        "[D-BUS Service]\nName=org.example.Notes\nExec=/usr/libexec/notes-sync\n",
        "[D-BUS Service]\nName=org.example.Quiet\nExec=/usr/libexec/quiet-daemon\n",
        "[D-BUS Service]\nName=org.example.Broken\n",
    };
    std::vector<DesktopEntry> entries;
    // Dereferencing assumes that every entry text parses; a refused one would be undefined
    // behaviour here rather than a test failure.
    for (const auto& [id, text] : entryFiles) entries.push_back(*DesktopEntries::parse(text, id, "C"));
    std::vector<DbusService> services;
    for (const std::string& text : serviceFiles)
        if (auto service = DesktopEntries::parseService(text)) services.push_back(*service);
    // Guards the count so that each case below runs against all four parsed services.
    ASSERT_EQ(services.size(), 4u);

    struct Case {
        const char* executable;
        const char* process;
        std::optional<std::string> name;
    };
    // A daemon is named through a service that leads to an entry, and a `.real` suffix is dropped
    // before matching, so `clipit.real` finds `Exec=clipit`. A service with no matching entry
    // yields no name, and so does a bare `.real`, which leaves an empty program name.
    const Case cases[] = {
        {"/usr/bin/copyq", "copyq", "CopyQ"},
        {"/usr/libexec/gpaste/gpaste-daemon", "gpaste-daemon", "GPaste"},
        {"/usr/libexec/gpaste/gpaste-ui", "gpaste-ui", "GPaste"},
        {"/usr/bin/clipit.real", "clipit.real", "ClipIt"},
        {"/usr/libexec/notes-sync", "notes-sync", "Notes"},
        {"/usr/libexec/quiet-daemon", "quiet-daemon", std::nullopt},
        {"/usr/bin/.real", ".real", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        RunningApp app;
        app.pid = 4242;
        app.executable = c.executable;
        app.process = c.process;
        // No sandbox and no window class, so only entries and services can give a name.
        EXPECT_EQ(ProcessApps::identify(app, entries, services, std::nullopt, std::nullopt).name, c.name);
    }
}

} // namespace
} // namespace mulvo
