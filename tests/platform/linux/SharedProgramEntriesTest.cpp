#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "platform/linux/DesktopEntries.h"
#include "platform/linux/ProcessApps.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

// Programs that several desktop entries run, with the keys that tell them
// apart as Debian 12's packages install them (mousepad 0.5.10, xfce4-terminal
// 1.0.4, libreoffice 7.4, konqueror 22.12, firefox-esr). The settings
// entries sort before the main ones by file name ('-' before '.').
const std::map<std::string, std::string> debianEntries = {
    {"org.xfce.mousepad.desktop", "[Desktop Entry]\nName=Mousepad\nExec=mousepad %U\nIcon=org.xfce.mousepad\n"
                                  "Type=Application\nCategories=Utility;TextEditor;GTK;\nActions=preferences;\n\n"
                                  "[Desktop Action preferences]\nName=Mousepad Preferences\n"
                                  "Exec=mousepad --preferences\n"},
    {"org.xfce.mousepad-settings.desktop",
     "[Desktop Entry]\nName=Text Editor Settings\nExec=mousepad --preferences\nIcon=org.xfce.mousepad\n"
     "Type=Application\nCategories=XFCE;GTK;Settings;DesktopSettings;X-XFCE-SettingsDialog;"
     "X-XFCE-PersonalSettings;\n"},
    {"xfce4-terminal.desktop", "[Desktop Entry]\nName=Xfce Terminal\nExec=xfce4-terminal\nIcon=org.xfce.terminal\n"
                               "Type=Application\nCategories=GTK;System;TerminalEmulator;\n"},
    {"xfce4-terminal-settings.desktop",
     "[Desktop Entry]\nName=Xfce Terminal Settings\nExec=xfce4-terminal --preferences\n"
     "Icon=org.xfce.terminal-settings\nType=Application\n"
     "Categories=XFCE;GTK;Settings;DesktopSettings;X-XFCE-SettingsDialog;X-XFCE-PersonalSettings;\n"},
    {"libreoffice-calc.desktop", "[Desktop Entry]\nName=LibreOffice Calc\nExec=libreoffice --calc %U\n"
                                 "Type=Application\nCategories=Office;Spreadsheet;\n"
                                 "StartupWMClass=libreoffice-calc\n"},
    {"libreoffice-impress.desktop", "[Desktop Entry]\nName=LibreOffice Impress\nExec=libreoffice --impress %U\n"
                                    "Type=Application\nCategories=Office;Presentation;\n"
                                    "StartupWMClass=libreoffice-impress\n"},
    {"libreoffice-startcenter.desktop", "[Desktop Entry]\nNoDisplay=false\nName=LibreOffice Start Center\n"
                                        "Exec=libreoffice %U\nType=Application\nCategories=Office;\n"
                                        "StartupWMClass=libreoffice-startcenter\n"},
    {"libreoffice-writer.desktop", "[Desktop Entry]\nName=LibreOffice Writer\nExec=libreoffice --writer %U\n"
                                   "Type=Application\nCategories=Office;WordProcessor;\n"
                                   "StartupWMClass=libreoffice-writer\n"},
    {"libreoffice-xsltfilter.desktop", "[Desktop Entry]\nName=LibreOffice XSLT based filters\n"
                                       "Exec=libreoffice %U\nType=Application\nNoDisplay=true\n"},
    {"konqbrowser.desktop", "[Desktop Entry]\nName=Konqueror\nExec=konqueror\nType=Application\n"
                            "Categories=Qt;KDE;Network;WebBrowser;\n"},
    {"org.kde.konqueror.desktop", "[Desktop Entry]\nNoDisplay=true\nName=Konqueror\nExec=konqueror %U\n"
                                  "Type=Application\nCategories=Qt;KDE;Internet;Network;\n"},
    {"firefox-esr.desktop", "[Desktop Entry]\nName=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
                            "Type=Application\nCategories=Network;WebBrowser;\nStartupWMClass=firefox-esr\n"
                            "Actions=new-window;new-private-window;\n\n[Desktop Action new-private-window]\n"
                            "Name=New Private Window\nExec=/usr/lib/firefox-esr/firefox-esr --private-window %u\n"},
    // The private-window action as a menu editor saves it to an entry of its own.
    {"firefox-esr-private.desktop", "[Desktop Entry]\nName=Firefox ESR Private Window\n"
                                    "Exec=/usr/lib/firefox-esr/firefox-esr --private-window %u\n"
                                    "Type=Application\nCategories=Network;WebBrowser;\n"},
};

TEST(SharedProgramEntriesTest, TheEntryThatDescribesTheWindowNamesIt) {
    test::TempFolder data;
    const auto bin = data.path() / "bin";
    // The folder the running process's executable lives in; only soffice is created in it, while
    // the cases report soffice.bin from the same folder.
    const auto office = data.path() / "lib" / "libreoffice" / "program";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(office);
    std::filesystem::create_directories(data.path() / "share" / "applications");
    // Empty files are enough here: only their paths matter, so that the Exec lines' bare program
    // names resolve through PATH into bin.
    for (const char* program : {"mousepad", "xfce4-terminal", "konqueror"}) std::ofstream(bin / program) << "";
    std::ofstream(office / "soffice") << "";
    // The Exec lines name libreoffice, which reaches the program folder only through this link,
    // the way the package lays it out.
    std::filesystem::create_symlink(office / "soffice", bin / "libreoffice");
    for (const auto& [file, text] : debianEntries) std::ofstream(data.path() / "share" / "applications" / file) << text;
    // PATH holds bin alone, so no program of the machine running the test can answer for an Exec
    // word.
    test::ScopedEnv path("PATH", bin.string());
    // XDG_DATA_HOME names a folder that is never created, leaving the share tree as the place the
    // entries are written.
    test::ScopedEnv home("XDG_DATA_HOME", (data.path() / "home").string());
    test::ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "share").string());
    // The index is made only after the variables are set, and entries refers into it for every
    // case below.
    DesktopEntries index;
    const std::vector<DesktopEntry>& entries = index.all();

    struct Case {
        const char* name;
        std::filesystem::path executable;
        // nullopt stands for a process known only as the clipboard's writer, with no window to
        // read a class from.
        std::optional<WindowClass> windowClass;
        std::string bundleID;
        // Ids a careful app may have been added under that name this window too,
        // and ids that must not.
        std::vector<std::string> alsoNamed, notNamed;
    };
    // An absolute path outside bin, the same one the Firefox Exec lines give, so nothing resolves
    // through PATH.
    const std::filesystem::path firefox = "/usr/lib/firefox-esr/firefox-esr";
    // In the Konqueror case, for example, both konqbrowser.desktop and org.kde.konqueror.desktop
    // run konqueror; the expected pick is konqbrowser, with the NoDisplay entry still among the
    // ids the identity matches.
    const Case cases[] = {
        {"Mousepad's window",
         bin / "mousepad",
         WindowClass{"mousepad", "Mousepad"},
         "org.xfce.mousepad",
         {"org.xfce.mousepad-settings", "mousepad"},
         {}},
        {"Mousepad as the clipboard's writer, no window known",
         bin / "mousepad",
         std::nullopt,
         "org.xfce.mousepad",
         {"org.xfce.mousepad-settings"},
         {}},
        {"xfce4-terminal",
         bin / "xfce4-terminal",
         WindowClass{"xfce4-terminal", "Xfce4-terminal"},
         "xfce4-terminal",
         {"xfce4-terminal-settings"},
         {}},
        {"LibreOffice's one program, a Writer window",
         office / "soffice.bin",
         WindowClass{"libreoffice", "libreoffice-writer"},
         "libreoffice-writer",
         {},
         {"libreoffice-calc", "libreoffice-impress"}},
        {"a Calc window",
         office / "soffice.bin",
         WindowClass{"libreoffice", "libreoffice-calc"},
         "libreoffice-calc",
         {},
         {"libreoffice-writer"}},
        {"an Impress window",
         office / "soffice.bin",
         WindowClass{"libreoffice", "libreoffice-impress"},
         "libreoffice-impress",
         {},
         {"libreoffice-writer"}},
        {"the Start Center",
         office / "soffice.bin",
         WindowClass{"libreoffice", "libreoffice-startcenter"},
         "libreoffice-startcenter",
         {},
         {"libreoffice-writer"}},
        {"Firefox with an entry for private windows",
         firefox,
         WindowClass{"Navigator", "firefox-esr"},
         "firefox-esr",
         {"firefox-esr-private"},
         {}},
        {"Firefox as the writer", firefox, std::nullopt, "firefox-esr", {"firefox-esr-private"}, {}},
        {"Konqueror: the hidden entry last",
         bin / "konqueror",
         WindowClass{"konqueror", "konqueror"},
         "konqbrowser",
         {"org.kde.konqueror"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningApp app;
        // Any pid will do; only the executable, process name and window class carry each case.
        app.pid = 4242;
        app.executable = c.executable.string();
        // Kept to 15 characters, as the Linux kernel truncates a process's command name; every
        // name used here is already shorter.
        app.process = c.executable.filename().string().substr(0, 15);
        const AppIdentity identity = ProcessApps::identify(app, entries, {}, std::nullopt, c.windowClass);
        EXPECT_EQ(identity.bundleID, c.bundleID);
        EXPECT_EQ(identity.name, index.byID(c.bundleID)->name);
        // Streaming the id names the failing one in the output, beside the SCOPED_TRACE case name.
        for (const std::string& id : c.alsoNamed) EXPECT_TRUE(identity.matches(id)) << id;
        for (const std::string& id : c.notNamed) EXPECT_FALSE(identity.matches(id)) << id;
    }
}

// Only the arguments after the program are kept, as the cases expect.
TEST(SharedProgramEntriesTest, ExecArgumentsLeaveOutFieldCodes) {
    const auto arguments = [](const char* exec) {
        const std::string text = std::string("[Desktop Entry]\nType=Application\nName=A\nExec=") + exec + "\n";
        return DesktopEntries::parse(text, "a", "C")->arguments;
    };
    using Words = std::vector<std::string>;
    // The program name and the %U field code leave nothing.
    EXPECT_EQ(arguments("mousepad %U"), Words{});
    // The env prefix with its assignment and the program are dropped, and so is %F, leaving the
    // one real option.
    EXPECT_EQ(arguments("env GDK_BACKEND=x11 mousepad --preferences %F"), Words{"--preferences"});
    // The quoted "a b" stays one word, %% is kept as written, and the %k field code is removed.
    EXPECT_EQ(arguments("tool \"a b\" %% %k"), (Words{"a b", "%%"}));
}

} // namespace
} // namespace mulvo
