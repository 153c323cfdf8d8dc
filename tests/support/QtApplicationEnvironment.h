#pragma once
#include <memory>

#include <gtest/gtest.h>

namespace mulvo::test {

// The Qt application object a test program's Qt code needs, made before the
// first test and gone after the last.
template <class Application>
class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<Application>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<Application> app_;
};

} // namespace mulvo::test
