#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {
// The clipboard needs a QGuiApplication on the X server that the test run started.
class GuiEnvironment final : public testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "xcb");
        app_ = new QGuiApplication(argc_, argv_);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[14] = "test_desktop";
    char* argv_[2] = {name_, nullptr};
    QGuiApplication* app_ = nullptr;
};

const auto* registered = testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace
