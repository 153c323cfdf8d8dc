/*
 * Guards Ctrl+V on X by grabbing it on the root window from a thread of its own. start() builds a
 * Session with its own connection, subscribes to XKB layout events and CLIPBOARD owner changes,
 * and starts run(). run() answers events, takes or drops the grabs as guarding and clipboard
 * ownership change, and sleeps in poll() on the X socket and an eventfd. setGuarding() and stop()
 * reach the thread only through atomics and that eventfd.
 */
#include "platform/linux/x11/X11KeyTap.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xfixes.h>
// xcb's XKB header names a field "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/LogSink.h"

namespace mulvo {
namespace {

constexpr char startFailed[] = "The paste guard's key tap couldn't start";

// Once per run, whichever tap and whatever the cause.
void logStartFailed(const std::string& detail = {}) {
    // A function-local atomic flag: the first caller on any thread logs, and every later caller
    // returns at once.
    static std::atomic<bool> logged{false};
    if (logged.exchange(true)) return;
    Log::appError(detail.empty() ? std::string(startFailed) : std::string(startFailed) + ": " + detail);
}

// Names a mask for the log: Ctrl plus Mod2 (0x14) gives "Ctrl+V with NumLock", and any bit beyond
// Ctrl, Shift and Lock is named NumLock.
std::string maskName(std::uint16_t mask) {
    std::string name = "Ctrl";
    if (mask & XCB_MOD_MASK_SHIFT) name += "+Shift";
    name += "+V";
    if (mask & XCB_MOD_MASK_LOCK) name += " with CapsLock";
    if (mask & ~(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK))
        name += (mask & XCB_MOD_MASK_LOCK) ? " and NumLock" : " with NumLock";
    return name;
}

} // namespace

// Built by start() and then used only by the tap thread through run() and its lambdas; stop()
// frees it after the join.
struct X11KeyTap::Session {
    XcbConnection x;
    X11Keyboard keyboard{x};
    // The active window's app, on a connection of its own.
    X11Workspace workspace;
    xcb_atom_t clipboard = XCB_NONE;
    std::uint8_t xfixesEvent = 0;
    std::uint8_t xkbEvent = 0;
    xcb_keycode_t key = fallbackKey;
    std::uint16_t numLock = 0;
    // The masks grabbed now with `key`.
    std::vector<std::uint16_t> held;
    bool ownsClipboard = false;
    bool lost = false;
    std::optional<xcb_window_t> cachedWindow;
    std::optional<RunningApp> cachedApp;

    void readKeyboard() {
        if (!keyboard.load()) return;
        // Keeps the fallback when no key types "v"; a failed load leaves key and numLock as they
        // were.
        key = keyboard.keyTyping(U'v').value_or(fallbackKey);
        numLock = keyboard.modifierHolding(XKB_KEY_Num_Lock);
    }

    void ownerChanged(xcb_window_t owner) {
        const auto pid = owner == XCB_NONE ? std::nullopt : x.clientPid(owner);
        // True only when the owner window's client runs in this process; no owner or an unknown
        // pid gives false.
        ownsClipboard = pid && *pid == ::getpid();
    }

    // Ungrabs under the current key, so the layout path in run() ungrabs with the saved old key
    // itself before reading a new one.
    void release() {
        for (const std::uint16_t mask : held) xcb_ungrab_key(x.get(), key, x.root(), mask);
        held.clear();
        xcb_flush(x.get());
    }

    void grab() {
        xcb_connection_t* c = x.get();
        const std::vector<std::uint16_t> masks = grabMasks(numLock);
        std::vector<xcb_void_cookie_t> cookies;
        cookies.reserve(masks.size());
        for (const std::uint16_t mask : masks)
            cookies.push_back(xcb_grab_key_checked(c, 0, x.root(), mask, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        std::string refused;
        // All requests go out before any check, so they share one wait instead of one round trip
        // each. A mask refused because another client holds it is logged and not held.
        for (std::size_t i = 0; i < masks.size(); ++i) {
            if (xcb_generic_error_t* error = xcb_request_check(c, cookies[i])) {
                std::free(error);
                refused += (refused.empty() ? "" : ", ") + maskName(masks[i]);
            } else {
                held.push_back(masks[i]);
            }
        }
        if (!refused.empty()) logStartFailed("another program holds " + refused);
    }

    // Looks the app up only when the window differs from the last one; an absent app is cached
    // too.
    std::optional<RunningApp> appOf(xcb_window_t window) {
        if (cachedWindow != window) {
            cachedApp = workspace.windowApp(window);
            cachedWindow = window;
        }
        return cachedApp;
    }
};

// With numLock 0x10, Ctrl gives 0x04, 0x06, 0x14, 0x16 and Ctrl+Shift gives 0x05, 0x07, 0x15,
// 0x17, eight masks in all. With numLock 0 the repeats fall out and four remain.
std::vector<std::uint16_t> X11KeyTap::grabMasks(std::uint16_t numLock) {
    std::vector<std::uint16_t> masks;
    for (const std::uint16_t keys :
         {std::uint16_t(XCB_MOD_MASK_CONTROL), std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT)})
        for (const std::uint16_t locks : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), numLock,
                                          std::uint16_t(numLock | XCB_MOD_MASK_LOCK)}) {
            const auto mask = static_cast<std::uint16_t>(keys | locks);
            if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
        }
    return masks;
}

X11KeyTap::X11KeyTap() = default;

X11KeyTap::~X11KeyTap() { stop(); }

bool X11KeyTap::start(Decide decide) {
    // A second start while running keeps the first Decide and reports success.
    if (thread_.joinable()) return true;
    auto session = std::make_unique<Session>();
    xcb_connection_t* c = session->x.get();
    const xcb_query_extension_reply_t* xfixes = c ? xcb_get_extension_data(c, &xcb_xfixes_id) : nullptr;
    const xcb_query_extension_reply_t* xkb = c ? xcb_get_extension_data(c, &xcb_xkb_id) : nullptr;
    // Any missing piece (connection, XKB, XFIXES) ends the start here, and the session is dropped
    // with it.
    if (!session->x.ok() || !session->keyboard.ok() || !xfixes || !xfixes->present || !xkb || !xkb->present) {
        logStartFailed();
        return false;
    }
    session->xfixesEvent = xfixes->first_event;
    session->xkbEvent = xkb->first_event;
    // XFIXES expects a version query before its other requests; the reply is freed unread.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

    // Layout changes: a new keymap, a changed mapping, another group.
    const std::uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
    const std::uint16_t maps = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, 0, maps, maps, &details);

    // Owner changes of CLIPBOARD, in order with the key presses.
    session->clipboard = session->x.atom("CLIPBOARD");
    // An unmapped 1x1 input-only window that exists only to receive the selection events.
    const xcb_window_t listener = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, listener, session->x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Waited on so the subscription is in force before the owner is read below; any later change
    // then arrives as an event.
    std::free(xcb_request_check(
        c, xcb_xfixes_select_selection_input_checked(c, listener, session->clipboard,
                                                     XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE)));
    session->ownerChanged(session->x.selectionOwner(session->clipboard));
    session->readKeyboard();

    // Non-blocking, so wake() never stalls its caller.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        logStartFailed();
        return false;
    }
    wakeUp_.emplace(fd);
    session_ = std::move(session);
    decide_ = std::move(decide);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void X11KeyTap::setGuarding(bool guarding) {
    // Wakes the thread only on a real change; run() then re-evaluates the grabs.
    if (guarding_.exchange(guarding) != guarding) wake();
}

void X11KeyTap::stop() {
    if (!thread_.joinable()) return;
    // The flag is set first, then the thread is woken, so it leaves poll() and sees the flag. The
    // session and eventfd are freed only after the join, once nothing on the thread can use them.
    stopping_ = true;
    wake();
    thread_.join();
    session_.reset();
    wakeUp_.reset();
}

void X11KeyTap::wake() {
    if (!wakeUp_) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeUp_->get(), &one, sizeof one);
}

void X11KeyTap::run() {
    Session& s = *session_;
    xcb_connection_t* c = s.x.get();

    // Answers every event waiting; true when there was one.
    const auto handleEvents = [&] {
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            any = true;
            const auto type = static_cast<std::uint8_t>(event->response_type & 0x7f);
            if (type == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
                bool hold = false;
                // Only presses of the tap's key go to decide_, which runs on this thread; a slow
                // decision keeps the keyboard frozen.
                if (press->detail == s.key) {
                    TappedPaste paste;
                    paste.shift = (press->state & XCB_MOD_MASK_SHIFT) != 0;
                    paste.ownsClipboard = s.ownsClipboard;
                    if (const auto window = s.workspace.activeWindow()) {
                        paste.window = *window;
                        paste.app = s.appOf(*window);
                    }
                    hold = decide_(paste);
                }
                // Every frozen press must be answered or the keyboard stays frozen. Async drops
                // this press, and Replay hands it on as if it had never been grabbed.
                xcb_allow_events(c, hold ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD, press->time);
                xcb_flush(c);
            } else if (type == s.xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
                if (notify->selection == s.clipboard) s.ownerChanged(notify->owner);
            } else if (type == s.xkbEvent) {
                // A new layout may put "v" on another key; the grabs move with it.
                const std::vector<std::uint16_t> held = s.held;
                const xcb_keycode_t key = s.key;
                const std::uint16_t numLock = s.numLock;
                s.readKeyboard();
                // Regrabs only when grabs are held and the key or NumLock bit moved; with nothing
                // held, the next grab() uses the new values anyway.
                if (!held.empty() && (key != s.key || numLock != s.numLock)) {
                    for (const std::uint16_t mask : held) xcb_ungrab_key(c, key, s.x.root(), mask);
                    s.held.clear();
                    s.grab();
                }
            }
            std::free(event);
        }
        return any;
    };
    // Holds the grabs exactly while there is something to guard; true when it
    // changed them.
    const auto applyGuarding = [&] {
        // Grabs are wanted only while guarding is on and this process owns the clipboard; when
        // wanted already matches held, nothing changes.
        const bool wanted = guarding_ && s.ownsClipboard;
        if (wanted == !s.held.empty()) return false;
        if (wanted)
            s.grab();
        else
            s.release();
        // Every grab refused: nothing held, tried again at the next change.
        return !s.held.empty() || !wanted;
    };

    while (!stopping_) {
        bool busy = true;
        while (busy && !stopping_) {
            busy = handleEvents();
            // Both steps run on every pass, and the loop repeats until neither did anything. A
            // fully refused grab returns false, so the loop does not spin.
            busy = applyGuarding() || busy;
        }
        // Published for holding() on other threads, with -1 for no grab.
        holding_ = s.held.empty() ? -1 : s.key;
        if (xcb_connection_has_error(c)) {
            s.lost = true;
            holding_ = -1;
            Log::appError("The paste guard's key tap lost its X connection; it is off until the next start");
            return;
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeUp_->get(), POLLIN, 0}};
        // A failed poll, such as one cut short by a signal, just starts another pass.
        if (::poll(fds, 2, -1) < 0) continue;
        // Reads the eventfd's counter back to zero so the next poll() blocks again.
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wakeUp_->get(), &count, sizeof count);
        }
    }
    s.release();
    holding_ = -1;
}

} // namespace mulvo
