#pragma once
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace mulvo::test {

// Runs `body` in a forked child, for what must not happen to the test program
// itself (a seal can never be lifted). Gives what `body` returned, or a note
// when the child did not end normally.
inline std::string inChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child < 0) return "(no fork)";
    if (child == 0) {
        ::close(channel[0]);
        const std::string report = body();
        for (std::size_t sent = 0; sent < report.size();) {
            const ssize_t wrote = ::write(channel[1], report.data() + sent, report.size() - sent);
            if (wrote <= 0) ::_exit(2);
            sent += static_cast<std::size_t>(wrote);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += "(child ended with status " + std::to_string(status) + ")";
    return report;
}

} // namespace mulvo::test
