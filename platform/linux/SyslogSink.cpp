/*
 * Sends log lines to the sink install() last set, or to one process-wide syslog sink while none is
 * set. That sink opens the log once, on its first write, with the application identifier and
 * process id. It writes errors as LOG_ERR and every other level as LOG_NOTICE, with the category
 * in brackets before the message.
 */
#include "platform/linux/SyslogSink.h"

#include <atomic>
#include <string>
#include <syslog.h>

#include "platform/ApplicationID.h"

namespace mulvo {

namespace {
std::atomic<LogSink*> installed{nullptr};

SyslogSink& systemSink() {
    static SyslogSink sink;
    return sink;
}
} // namespace

LogSink& LogSink::current() {
    LogSink* sink = installed.load();
    return sink ? *sink : systemSink();
}

void LogSink::install(LogSink* sink) { installed.store(sink); }

void SyslogSink::write(LogLevel level, std::string_view category, std::string_view message) {
    static const bool opened = [] {
        openlog(applicationID.data(), LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    const std::string line = "[" + std::string(category) + "] " + std::string(message);
    syslog(level == LogLevel::error ? LOG_ERR : LOG_NOTICE, "%s", line.c_str());
}

namespace Log {
void app(std::string_view message) { LogSink::current().write(LogLevel::normal, "app", message); }
void appError(std::string_view message) { LogSink::current().write(LogLevel::error, "app", message); }
} // namespace Log

} // namespace mulvo
