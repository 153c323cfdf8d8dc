#pragma once
#include "platform/LogSink.h"

namespace mulvo {

// The system log: syslog(3) with the application identifier as ident and the category in the message.
class SyslogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view category, std::string_view message) override;
};

} // namespace mulvo
