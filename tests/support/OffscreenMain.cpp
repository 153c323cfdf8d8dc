#include <QApplication>

#include "support/QtApplicationEnvironment.h"

namespace {
// Drawing and widgets without a display: the offscreen platform renders the
// same pixels as an X server, with Qt's own fonts and no window manager.
class OffscreenEnvironment final : public mulvo::test::QtApplicationEnvironment<QApplication> {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QtApplicationEnvironment::SetUp();
    }
};

const auto* registered = testing::AddGlobalTestEnvironment(new OffscreenEnvironment);
} // namespace
