#pragma once
#include <string>
#include <vector>

#include "platform/LogSink.h"

namespace mulvo::test {

// Captures log lines for the scope of a test.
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
        lines.push_back({level, std::string(category), std::string(message)});
    }
    std::vector<Line> lines;
};

} // namespace mulvo::test
