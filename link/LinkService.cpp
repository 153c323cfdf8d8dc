/*
 * Serves one application connection in a single poll loop. Each pass watches the socket (for
 * writing too while bytes wait in unsent_), the tool's output pipe while it is open, and the
 * tool's pidfd, with a timeout only while a readiness or restart deadline runs. Watch requests
 * start the tool and queue their ids in asked_ until the first output line or a failure answers
 * them all; later output lines become pasteboard batches. Every outgoing message passes through
 * unsent_ and flush, and setting status_ anywhere ends the loop.
 */
#include "link/LinkService.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace mulvo {
namespace {

constexpr std::size_t chunkSize = std::size_t{64} << 10;
constexpr int finalFlushMs = 1000;

bool isRequestID(const nlohmann::json& value) { return value.is_number_integer(); }

} // namespace

LinkService::LinkService(int socket, std::string tool) : socket_(socket), tool_(std::move(tool)) {}

int LinkService::run() {
    while (!status_) {
        std::vector<pollfd> watched{{socket_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0}};
        const bool hasOutput = process_ && process_->output() >= 0;
        if (hasOutput) watched.push_back({process_->output(), POLLIN, 0});
        if (process_) watched.push_back({process_->endFd(), POLLIN, 0});

        // A signal interrupting poll is no failure: every revents stays zero and the pass goes on
        // to the timers.
        if (::poll(watched.data(), watched.size(), pollTimeout().value_or(-1)) < 0 && errno != EINTR) return 1;
        std::size_t next = 1;
        // Output is drained before the end is handled, so the last lines count; the pidfd's slot
        // comes after the pipe's only while the pipe is watched.
        if (hasOutput && watched[next++].revents != 0) toolOutput();
        if (process_ && watched[next].revents != 0) toolEnded();
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) receive();
        if (!status_ && (watched[0].revents & POLLOUT)) flush();
        if (!status_) timers();
    }
    // Resetting stops the tool: SIGTERM to its group, up to a second's wait, then SIGKILL.
    process_.reset();
    // A last answer (a failed relaunch's) still reaches the application.
    for (pollfd writable{socket_, POLLOUT, 0}; !unsent_.empty() && ::poll(&writable, 1, finalFlushMs) > 0;) {
        const auto before = unsent_.size();
        flush();
        // Each wait gives the socket a second to become writable; a flush that moves nothing gives
        // up.
        if (unsent_.size() == before) break;
    }
    return *status_;
}

std::optional<int> LinkService::pollTimeout() const {
    if (stream_ != Stream::starting && stream_ != Stream::ended) return std::nullopt;
    // Rounded up so that poll does not wake just before the deadline and spin; a deadline already
    // passed gives 0, e.g. 1.2 ms left waits 2 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void LinkService::receive() {
    char buffer[chunkSize];
    ssize_t got;
    do got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Zero bytes (the peer closed) or a hard error ends the service with status 0; a frame reader
    // that reports broken input ends it with 1.
    if (got <= 0) {
        status_ = 0;
        return;
    }
    for (const std::string& frame : frames_.take({buffer, static_cast<std::size_t>(got)})) request(frame);
    if (frames_.broken()) status_ = 1;
}

void LinkService::request(std::string_view frame) {
    // Anything but a watch request is no message of ours and is ignored.
    const auto message = nlohmann::json::parse(frame, nullptr, false);
    if (!message.is_object()) return;
    const auto id = message.find("id");
    const auto call = message.find("call");
    if (id == message.end() || !isRequestID(*id) || call == message.end() || *call != "watchPasteboard") return;
    watch(*id);
}

void LinkService::watch(const nlohmann::json& id) {
    // A running stream answers at once; otherwise the id waits, and a further request during a
    // start only queues.
    if (stream_ == Stream::running) {
        send({{"id", id}, {"reply", true}});
        return;
    }
    asked_.push_back(id);
    if (stream_ != Stream::starting) start(false);
}

void LinkService::start(bool relaunch) {
    relaunch_ = relaunch;
    // A fresh batcher forgets the last run's partial line and ready flag, so readiness is judged
    // on this run's output alone.
    lines_ = LineBatcher();
    process_ = ToolProcess::spawn(tool_);
    if (!process_) {
        failStart();
        return;
    }
    stream_ = Stream::starting;
    deadline_ = Clock::now() + readyWait;
}

void LinkService::failStart() {
    process_.reset();
    stream_ = Stream::none;
    answer(false);
    // Only a relaunch's failure ends the service; a first start's failure just answers false and
    // leaves the stream at none.
    if (relaunch_) status_ = 1;
}

void LinkService::answer(bool watching) {
    for (const auto& id : asked_) send({{"id", id}, {"reply", watching}});
    asked_.clear();
}

bool LinkService::toolOutput() {
    const auto chunk = process_->read();
    if (!chunk || chunk->empty()) return false;
    auto batch = lines_.take(*chunk);
    // Readiness is answered before the batch is queued, so the true replies reach the application
    // ahead of the first events.
    if (stream_ == Stream::starting && lines_.sawLine()) {
        stream_ = Stream::running;
        answer(true);
    }
    if (batch && unsent_.size() < maxUnsent) send({{"pasteboard", std::move(*batch)}});
    return true;
}

void LinkService::toolEnded() {
    // Its last lines, the ready line among them, count before its end.
    while (toolOutput()) {}
    process_->reap();
    process_.reset();
    if (stream_ == Stream::starting) {
        failStart();
    } else {
        stream_ = Stream::ended;
        deadline_ = Clock::now() + restartDelay;
    }
}

void LinkService::timers() {
    if (Clock::now() < deadline_) return;
    if (stream_ == Stream::starting)
        failStart();
    else if (stream_ == Stream::ended)
        start(true);
}

void LinkService::send(const nlohmann::json& message) {
    if (const auto frame = LinkFrames::encode(message)) unsent_ += *frame;
    flush();
}

void LinkService::flush() {
    while (!unsent_.empty()) {
        // MSG_NOSIGNAL makes a closed peer an error return rather than SIGPIPE; after a partial
        // send the rest waits for the next POLLOUT.
        const ssize_t sent = ::send(socket_, unsent_.data(), unsent_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (sent < 0) {
            // The application is gone.
            unsent_.clear();
            status_ = status_.value_or(0);
            return;
        }
        unsent_.erase(0, static_cast<std::size_t>(sent));
    }
}

} // namespace mulvo
