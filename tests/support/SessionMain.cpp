#include <QApplication>

#include "support/QtApplicationEnvironment.h"

namespace {
// Windows and the tray icon on the X server of the session that run-desktop.sh
// started, with its window manager and tray host.
class SessionEnvironment final : public mulvo::test::QtApplicationEnvironment<QApplication> {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QtApplicationEnvironment::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
    }
};

const auto* registered = testing::AddGlobalTestEnvironment(new SessionEnvironment);
} // namespace
