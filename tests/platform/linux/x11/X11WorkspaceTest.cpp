#include <fstream>

#include <QProcess>
#include <gtest/gtest.h>

#include "platform/linux/x11/X11Workspace.h"
#include "support/DesktopSupport.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

using test::waitUntil;

// The mapped xmessage window (one runs at a time).
std::optional<xcb_window_t> messageWindow() {
    const std::string found =
        test::runOutside("xdotool", {"search", "--sync", "--onlyvisible", "--classname", "xmessage"});
    if (found.empty() || found.front() == '(') return std::nullopt;
    return static_cast<xcb_window_t>(std::stoul(found));
}

TEST(X11WorkspaceTest, FrontmostAppComesFromTheActiveWindow) {
    test::TempFolder data;
    std::filesystem::create_directories(data.path() / "applications");
    std::ofstream(data.path() / "applications" / "org.example.Message.desktop")
        << "[Desktop Entry]\nType=Application\nName=Example Message\nExec=xmessage %F\n";
    test::ScopedEnv home("XDG_DATA_HOME", data.path().string());
    test::ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "none").string());

    X11Workspace workspace;
    XcbConnection x;
    ASSERT_TRUE(x.ok());
    const xcb_atom_t active = x.atom("_NET_ACTIVE_WINDOW");
    // No window manager runs: the test plays its part and names the active window.
    auto setActive = [&](xcb_window_t window) {
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), active, XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(x.get());
        std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr)); // round trip
    };
    setActive(XCB_NONE);
    EXPECT_FALSE(workspace.frontmostApp());

    QProcess message;
    message.start("xmessage", {"frontmost"});
    ASSERT_TRUE(message.waitForStarted(5000));
    const auto window = messageWindow();
    ASSERT_TRUE(window);
    setActive(*window);

    const auto app = workspace.frontmostApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->pid, message.processId());
    EXPECT_EQ(app->process, "xmessage");
    EXPECT_EQ(app->identity.name, "Example Message");
    EXPECT_EQ(app->identity.bundleID, "org.example.Message");
    EXPECT_TRUE(app->identity.matches("Xmessage")); // WM_CLASS
    message.kill();
    message.waitForFinished(5000);
}

TEST(X11WorkspaceTest, OwnProcessIsTheProgram) {
    X11Workspace workspace;
    const auto self = workspace.app(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->identity.bundleID, std::string(Workspace::ownBundleID));
    EXPECT_FALSE(workspace.app(-1));
}

} // namespace
} // namespace mulvo
