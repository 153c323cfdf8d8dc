// The entry: keeps the process's memory to itself, seals it off the network,
// makes sure one copy runs per user, builds the application and runs its event
// loop until a quit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/LogSink.h"
#include "platform/Seal.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/CoreDumps.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/JsonDefaults.h"
#include "platform/linux/Launcher.h"
#include "platform/linux/PolkitOwnerAuth.h"
#include "platform/linux/SecretServiceKeyStore.h"
#include "platform/linux/x11/X11ActiveWindowWatch.h"
#include "platform/linux/x11/X11KeyTap.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11PointerWatch.h"
#include "platform/linux/x11/X11ShortcutGrab.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/linux/x11/XTestPaster.h"
#include "platform/qt/DesktopNotifier.h"
#include "platform/qt/FileManagerViewer.h"
#include "platform/qt/LauncherOpener.h"
#include "platform/qt/PortalColorScheme.h"
#include "platform/qt/QtScheduler.h"
#include "program/AppDelegate.h"
#include "program/QuitSignals.h"
#include "program/SingleInstance.h"
#include "ui/kit/MulvoMark.h"

namespace {

// The services of the X11 desktop, made once the Qt application exists.
struct X11Desktop {
    explicit X11Desktop(mulvo::ColorScheme& desktopScheme) : scheme(desktopScheme) {}

    mulvo::X11Pasteboard pasteboard;
    mulvo::X11Workspace workspace;
    mulvo::SystemClock clock;
    mulvo::QtScheduler scheduler;
    mulvo::SecretServiceKeyStore keyStore;
    mulvo::JsonDefaults standard{mulvo::Suite::standard};
    mulvo::JsonDefaults demo{mulvo::Suite::demo};
    mulvo::PolkitOwnerAuth ownerAuth;
    mulvo::X11PointerWatch pointer;
    mulvo::X11ActiveWindowWatch activeWindows;
    mulvo::X11KeyTap keyTap;
    mulvo::X11ShortcutGrab shortcutGrab;
    mulvo::XTestPaster pasteSynthesis;
    mulvo::AutostartLoginItem loginItem{mulvo::AutostartLoginItem::runningProgram()};
    mulvo::FileManagerViewer fileViewer;
    mulvo::ColorScheme& scheme;
    mulvo::DesktopEntries entries;
    mulvo::DesktopNotifier notifier;

    mulvo::Desktop services(mulvo::Opener* opener) {
        return {pasteboard, workspace, clock,         scheduler, keyStore,     standard,       demo,
                ownerAuth,  pointer,   activeWindows, keyTap,    shortcutGrab, pasteSynthesis, loginItem,
                fileViewer, scheme,    entries,       notifier,  opener};
    }
};

// The switch that runs this program as the colour scheme's reader.
constexpr char readSchemeSwitch[] = "--read-color-scheme";

// A tracer that held the process before it was locked holds it still, and
// could read every key from its memory.
bool tracerRefused(bool allowed) {
    const std::optional<pid_t> tracer = mulvo::CoreDumps::tracer();
    if (!tracer || allowed) return false;
    std::fprintf(stderr,
                 "Mulvo won't start while another program traces it (process %d), since that program could read "
                 "the keys it holds. To debug Mulvo on purpose, start it with --allow-debugger.\n",
                 static_cast<int>(*tracer));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Switches count only when spelt exactly.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto has = [&](std::string_view option) {
        return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
    };
    // The reader holds nothing and needs no display.
    if (arguments == std::vector<std::string_view>{readSchemeSwitch}) {
        const QCoreApplication reader(argc, argv);
        mulvo::PortalColorScheme::answer();
        return 0;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fputs("Mulvo needs an X11 display (DISPLAY is not set).\n", stderr);
        return 1;
    }

    // Forked while the process has one thread and no seal; before the guard,
    // so that the browsers it starts keep their own core limit.
    const std::unique_ptr<mulvo::Launcher> launcher = mulvo::Launcher::start();
    if (!has("--no-seal")) mulvo::Seal::apply();
    // Locked before anything slow, and before any secret is in memory: from
    // here on no other program of the user can attach to it or read it.
    if (!mulvo::CoreDumps::forbid()) mulvo::Log::appError("Couldn't turn off core dumps");
    if (tracerRefused(has("--allow-debugger"))) return 1;
    // X11 also in a Wayland session, through XWayland: the clipboard watch,
    // the tray and the global keys are X11's.
    qputenv("QT_QPA_PLATFORM", "xcb");
    const bool autostart = has("--autostart");

    QApplication qt(argc, argv);
    QApplication::setApplicationName("Mulvo");
    QApplication::setDesktopFileName(
        QString::fromUtf8(mulvo::applicationID.data(), static_cast<qsizetype>(mulvo::applicationID.size())));
    QApplication::setWindowIcon(mulvo::kit::MulvoMark::windowIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    mulvo::PortalColorScheme scheme;
    mulvo::QuitSignals quitSignals;

    mulvo::AppModel::Environment environment = mulvo::AppModel::processEnvironment();
    mulvo::AppModel::Places places = mulvo::AppModel::Places::standard();
    // Demo mode takes no lock: its stores are its own.
    const bool demo = environment.contains("MULVO_DEMO");
    mulvo::SingleInstance instance(mulvo::SingleInstance::standardFolder(places.storage));
    if (!demo) {
        using Claim = mulvo::SingleInstance::Claim;
        const Claim claim = instance.claim(autostart);
        if (claim == Claim::unanswered)
            std::fputs("Mulvo is already running, but it didn't answer, so its window wasn't shown.\n", stderr);
        if (claim != Claim::run) return claim == Claim::done ? 0 : 1;
    }

    // Followed from the start; read by a reader of its own, since the portal
    // answers no process that is locked, while the start goes on.
    scheme.readThrough(QCoreApplication::applicationFilePath(), {QString::fromLatin1(readSchemeSwitch)});
    X11Desktop desktop(scheme);
    std::optional<mulvo::LauncherOpener> opener;
    if (launcher) opener.emplace(*launcher);
    mulvo::AppDelegate delegate(desktop.services(opener ? &*opener : nullptr), std::move(places),
                                std::move(environment), autostart);
    if (!demo && instance.listen())
        QObject::connect(&instance, &mulvo::SingleInstance::showRequested, &delegate, &mulvo::AppDelegate::showWindow);
    QTimer::singleShot(0, &delegate, &mulvo::AppDelegate::launch);
    QApplication::exec();
    delegate.terminate();
    return 0;
}
