#include <fstream>

#include <QProcess>
#include <gtest/gtest.h>

#include "platform/linux/x11/X11Workspace.h"
#include "support/DesktopSupport.h"
#include "support/OutsideProcess.h"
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

// With no application in front, Openbox gives the focus to its own check
// window and names no active window: the window manager is no app in front.
TEST(X11WorkspaceTest, TheWindowManagerIsNoAppInFront) {
    test::TempFolder data;
    std::filesystem::create_directories(data.path() / "applications");
    // As Debian's openbox package installs it.
    std::ofstream(data.path() / "applications" / "openbox.desktop")
        << "[Desktop Entry]\nType=Application\nName=Openbox\nExec=openbox\nIcon=openbox\nNoDisplay=true\n";
    test::ScopedEnv home("XDG_DATA_HOME", data.path().string());
    test::ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "none").string());
    test::ScopedEnv config("XDG_CONFIG_HOME", (data.path() / "config").string());

    XcbConnection x;
    ASSERT_TRUE(x.ok());
    const xcb_atom_t active = x.atom("_NET_ACTIVE_WINDOW"), check = x.atom("_NET_SUPPORTING_WM_CHECK");
    xcb_delete_property(x.get(), x.root(), active);
    xcb_flush(x.get());
    X11Workspace workspace;
    {
        test::OutsideProcess openbox("openbox", {"--sm-disable"});
        ASSERT_TRUE(waitUntil([&] { return x.cardinal(x.root(), check, XCB_ATOM_WINDOW).has_value(); }));
        // Openbox focuses it once its start is through; the test does not
        // wait for the moment, it gives the focus where Openbox puts it.
        const xcb_window_t own = *x.cardinal(x.root(), check, XCB_ATOM_WINDOW);
        xcb_set_input_focus(x.get(), XCB_INPUT_FOCUS_POINTER_ROOT, own, XCB_CURRENT_TIME);
        const XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
        ASSERT_TRUE(focus);
        ASSERT_EQ(focus->focus, own);
        EXPECT_FALSE(x.cardinal(x.root(), active, XCB_ATOM_WINDOW));
        EXPECT_FALSE(workspace.activeWindow());
        EXPECT_FALSE(workspace.frontmostApp());

        // Named active, its window is no app either; another client's is.
        const auto setActive = [&](xcb_window_t window) {
            xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), active, XCB_ATOM_WINDOW, 32, 1, &window);
            std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr)); // round trip
        };
        setActive(own);
        EXPECT_FALSE(workspace.frontmostApp());
        const xcb_window_t other = xcb_generate_id(x.get());
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, other, x.root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        setActive(other);
        const auto app = workspace.frontmostApp();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->pid, ::getpid());
        setActive(x.root());
        EXPECT_FALSE(workspace.frontmostApp());
        xcb_destroy_window(x.get(), other);
    }
    xcb_delete_property(x.get(), x.root(), active);
    xcb_delete_property(x.get(), x.root(), check);
    xcb_flush(x.get());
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
