// The reference of picker_latency.sh: a plain Qt window of the picker's size,
// in a process of its own, made ahead and hidden, shown on a passive grab of
// Ctrl+Alt+B and hidden on Escape, painted by Qt as any widget is. It shares no
// code with the picker, so a change to the picker cannot move it. Says "ready"
// on standard output once the keys are held.
//   panel_baseline
#include <cstdio>
#include <cstdlib>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

constexpr xcb_keycode_t keyB = 56;
constexpr xcb_keycode_t escape = 9;

class Panel : public QWidget {
public:
    Panel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        setWindowTitle(QStringLiteral("Mulvo probe baseline"));
        setGeometry(670, 200, 580, 500);
        create();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(rect().adjusted(20, 20, -20, -20), 12, 12);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, windowTitle());
    }
};

// Shows the panel on the grabbed Ctrl+Alt+B and hides it on Escape.
class Keys : public QAbstractNativeEventFilter {
public:
    explicit Keys(Panel& panel) : panel_(panel) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
        const auto key = reinterpret_cast<const xcb_key_press_event_t*>(event)->detail;
        if (key == keyB) panel_.show();
        if (key == escape) panel_.hide();
        return key == keyB || key == escape;
    }

private:
    Panel& panel_;
};

bool grab(xcb_connection_t* c, xcb_window_t root, std::uint16_t modifiers, xcb_keycode_t key) {
    const xcb_void_cookie_t cookie =
        xcb_grab_key_checked(c, 0, root, modifiers, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qt(argc, argv);
    auto* x11 = qt.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "panel_baseline: no X server\n");
        return 1;
    }
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Panel panel;
    Keys keys(panel);
    qt.installNativeEventFilter(&keys);
    if (!grab(c, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, keyB) || !grab(c, root, 0, escape)) {
        std::fprintf(stderr, "panel_baseline: another program holds Ctrl+Alt+B or Escape\n");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}
