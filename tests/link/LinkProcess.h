#pragma once
#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "watch/LinkFrames.h"

// Runs the staged link service as the application does: one end of a
// socketpair as its file descriptor 3, the other end here.
namespace mulvo::test {

using namespace std::chrono_literals;

class LinkProcess {
public:
    // What the service finds as file descriptor 3.
    enum class Fd3 { socket, pipe, closed };

    explicit LinkProcess(const std::vector<std::string>& args, Fd3 fd3 = Fd3::socket);
    ~LinkProcess();
    LinkProcess(const LinkProcess&) = delete;
    LinkProcess& operator=(const LinkProcess&) = delete;

    void send(const nlohmann::json& message);
    void sendBytes(const std::string& bytes);
    void watch(int id) { send({{"id", id}, {"call", "watchPasteboard"}}); }
    // The next message; nothing when none comes within `wait` or the connection ended.
    std::optional<nlohmann::json> receive(std::chrono::milliseconds wait = 10s);
    // Closes this end of the connection.
    void hangUp();
    // The exit status once the service ended within `wait`; nothing while it runs.
    std::optional<int> status(std::chrono::milliseconds wait = 10s);
    // What it wrote to standard error (after it ended).
    std::string errors() const;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int socket_ = -1;
    std::FILE* errors_ = nullptr;
    std::optional<int> status_;
    FrameReader reader_;
    std::deque<nlohmann::json> received_;
};

// A shell script standing in for the clipboard log tool, in `folder`. Each run
// adds its pid to <folder>/pids and its arguments, one a line, to <folder>/args.
std::filesystem::path fakeTool(const std::filesystem::path& folder, const std::string& body);
std::vector<pid_t> toolPids(const std::filesystem::path& folder);
bool isRunning(pid_t pid);

// Polls `done` every 20 ms until it holds or `wait` passed; the default only
// fails a broken build, also on a busy machine.
bool eventually(const auto& done, std::chrono::milliseconds wait = 60s) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        ::usleep(20'000);
    }
    return true;
}

} // namespace mulvo::test
