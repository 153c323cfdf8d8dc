#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "link/LineBatcher.h"
#include "link/ToolProcess.h"
#include "watch/LinkFrames.h"

namespace mulvo {

// The link service: answers the application's watch requests on its one
// connection and, while asked to, runs the clipboard log tool and sends its
// events as batches (watch/LinkFrames.h has the messages). Everything happens
// in one poll() loop: the connection, the tool's output, the tool's end and
// the two waits (the tool's readiness, its restart).
//
// A start answers true at the tool's first line, which says it is ready, and
// false when the tool cannot be spawned, ends first, or stays silent for 5 s;
// requests made meanwhile get the same answer. A tool that ends after its
// start is started again 2 s later; when that fails the application would
// believe in a watch that no longer runs, so the service ends (status 1) and
// the application sees the connection drop. The end of the connection stops
// the tool and ends the service (status 0).
class LinkService {
public:
    static constexpr std::chrono::milliseconds readyWait{5000};
    static constexpr std::chrono::milliseconds restartDelay{2000};
    // Batches wait while the application reads slowly; beyond this they are dropped.
    static constexpr std::size_t maxUnsent = std::size_t{64} << 20;

    // `socket` is the connection to the application; `tool` the program to run.
    LinkService(int socket, std::string tool);
    // Serves until the connection ends; returns the exit status.
    int run();

private:
    using Clock = std::chrono::steady_clock;
    enum class Stream { none, starting, running, ended };

    void request(std::string_view frame);
    void watch(const nlohmann::json& id);
    void start(bool relaunch);
    void answer(bool watching);
    void failStart();
    // Takes one chunk of the tool's output; false when there was none.
    bool toolOutput();
    void toolEnded();
    void timers();
    void receive();
    void flush();
    void send(const nlohmann::json& message);
    std::optional<int> pollTimeout() const;

    int socket_;
    std::string tool_;
    FrameReader frames_;
    std::string unsent_;
    std::unique_ptr<ToolProcess> process_;
    LineBatcher lines_;
    Stream stream_ = Stream::none;
    bool relaunch_ = false;
    Clock::time_point deadline_;        // of the readiness wait or of the restart
    std::vector<nlohmann::json> asked_; // ids of the requests awaiting the start's answer
    std::optional<int> status_;         // set when the service is to end
};

} // namespace mulvo
