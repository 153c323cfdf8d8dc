#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {
// An event loop for tests of Qt Core code; no display.
class CoreEnvironment final : public testing::Environment {
public:
    void SetUp() override { app_ = new QCoreApplication(argc_, argv_); }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[8] = "test_qt";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication* app_ = nullptr;
};

const auto* registered = testing::AddGlobalTestEnvironment(new CoreEnvironment);
} // namespace
