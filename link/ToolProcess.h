#pragma once
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

#include "base/FileDescriptor.h"

namespace mulvo {

// One run of the clipboard log tool, spawned with the log stream's arguments,
// in a process group of its own, its output on a pipe and its end on a pidfd,
// both for poll().
class ToolProcess {
public:
    // Nothing when the program cannot be started.
    static std::unique_ptr<ToolProcess> spawn(const std::string& program);
    ToolProcess(pid_t pid, int pidfd, int output);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Readable once the process ended.
    int endFd() const { return pidfd_.get(); }
    // Its standard output; -1 once that ended.
    int output() const { return output_.get(); }
    // What the output holds now (maybe nothing); none at its end, which
    // closes it.
    std::optional<std::string> read();
    // Collects a process that ended.
    void reap();
    // SIGTERM to its group, SIGKILL one second later if it still runs, then reap.
    void stop();

private:
    pid_t pid_;
    FileDescriptor pidfd_;
    FileDescriptor output_;
    bool reaped_ = false;
};

} // namespace mulvo
