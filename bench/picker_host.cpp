// The real picker over a history of 2000 clips, opened and closed by the
// global shortcut (Ctrl+Alt+V) as the program wires it, on the X server of the
// session: the host that picker_latency.sh times with picker_probe. Says
// "ready" on standard output once the shortcut is held.
//   picker_host
#include <cstdio>

#include <QApplication>

#include "MixedHistory.h"
#include "app/Hotkey.h"
#include "platform/linux/x11/X11ActiveWindowWatch.h"
#include "platform/linux/x11/X11PointerWatch.h"
#include "platform/linux/x11/X11ShortcutGrab.h"
#include "platform/qt/QtScheduler.h"
#include "support/FakeColorScheme.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/Typeface.h"
#include "ui/menubar/PickerController.h"
#include "watch/PickerShortcut.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qt(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    mulvo::kit::Typeface::registerFonts(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Fonts"));
    mulvo::kit::Symbols::setFolder(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Icons"));

    mulvo::bench::MixedHistory history(mulvo::bench::MixedHistory::Mix::realistic);
    mulvo::X11PointerWatch pointer;
    mulvo::X11ActiveWindowWatch windows;
    mulvo::test::FakeColorScheme scheme;
    mulvo::QtScheduler scheduler;
    mulvo::kit::Thumbnails thumbnails;
    mulvo::X11ShortcutGrab grab;
    mulvo::PickerController picker(*history.app, {history.paster, grab, pointer, windows, history.workspace,
                                                  history.entries, scheme, scheduler, thumbnails});
    mulvo::Hotkey hotkey(grab, scheduler);
    hotkey.action = [&picker] { picker.toggle(); };
    if (!hotkey.registerShortcut(mulvo::PickerShortcut::controlOptionV)) {
        std::fprintf(stderr, "picker_host: another program holds Ctrl+Alt+V\n");
        return 1;
    }
    picker.prepare();
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}
