#include <QApplication>

#include "support/QtApplicationEnvironment.h"

namespace {
// Widgets on the X server of the desktop session the test run started.
class WidgetsEnvironment final : public mulvo::test::QtApplicationEnvironment<QApplication> {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QtApplicationEnvironment::SetUp();
    }
};

const auto* registered = testing::AddGlobalTestEnvironment(new WidgetsEnvironment);
} // namespace
