#include <QGuiApplication>

#include "support/QtApplicationEnvironment.h"

namespace {
// The clipboard needs a QGuiApplication on the X server that the test run started.
class GuiEnvironment final : public mulvo::test::QtApplicationEnvironment<QGuiApplication> {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QtApplicationEnvironment::SetUp();
    }
};

const auto* registered = testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace
