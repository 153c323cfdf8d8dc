#pragma once
#include <string_view>

namespace mulvo {

enum class LogLevel { normal, error };

// Where the program's log lines go: the system log in the program, a capture
// in tests. Messages carry public text only, never clipboard contents or keys.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view category, std::string_view message) = 0;

    // The sink in use: the system log unless a test installed another.
    static LogSink& current();
    // Installs a sink (null restores the system log); the caller keeps it alive.
    static void install(LogSink* sink);
};

namespace Log {
// The "app" category of the program's log.
void app(std::string_view message);
void appError(std::string_view message);
} // namespace Log

} // namespace mulvo
