#pragma once
#include "platform/LogSink.h"

#include <mutex>
#include <string>
#include <vector>

namespace mulvo {

// Captures log lines while alive; safe to write from the history writer thread.
class CaptureLog final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string category;
        std::string message;
    };

    CaptureLog() { LogSink::install(this); }
    ~CaptureLog() override { LogSink::install(nullptr); }

    void write(LogLevel level, std::string_view category, std::string_view message) override {
        std::lock_guard guard(lock_);
        lines_.push_back({level, std::string(category), std::string(message)});
    }
    std::vector<Line> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }

private:
    mutable std::mutex lock_;
    std::vector<Line> lines_;
};

} // namespace mulvo
