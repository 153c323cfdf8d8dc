#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/LogSink.h"

namespace mulvo::test {

// Captures log lines for the scope of a test; safe to write from the history
// writer thread.
class LogCapture final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string category;
        std::string message;
    };

    LogCapture() { LogSink::install(this); }
    ~LogCapture() override { LogSink::install(nullptr); }

    void write(LogLevel level, std::string_view category, std::string_view message) override {
        std::lock_guard guard(lock_);
        lines_.push_back({level, std::string(category), std::string(message)});
    }
    // A copy, so that the caller may read it while the writer thread logs on.
    std::vector<Line> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }

private:
    mutable std::mutex lock_;
    std::vector<Line> lines_;
};

} // namespace mulvo::test
