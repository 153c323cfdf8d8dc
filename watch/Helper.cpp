#include "watch/Helper.h"
#include "watch/LinkFrames.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <nlohmann/json.hpp>

#include "base/FileDescriptor.h"
#include "base/JsonNumber.h"
#include "watch/CorePboardLog.h"

extern char** environ;

namespace mulvo {

namespace {

// The framing of the link: a 4-byte big-endian length, then that many bytes of
// JSON, both ways.
std::optional<PboardEvent> eventOf(const nlohmann::json& object) {
    const auto generation = object.find("g");
    const auto pid = object.find("pid");
    const auto process = object.find("p");
    if (generation == object.end() || pid == object.end() || !pid->is_number() || process == object.end() ||
        !process->is_string())
        return std::nullopt;
    const std::optional<std::int64_t> count = wholeNumber(*generation);
    if (!count) return std::nullopt;
    const std::int32_t processID = PboardLog::processID(*pid);
    std::string name = process->get<std::string>();
    if (const auto kind = object.find("t"); kind != object.end() && kind->is_string() && *kind == "w")
        return PboardEvent::wrote(*count, processID, std::move(name));
    const auto flavor = object.find("f");
    return PboardEvent::read(*count, processID, std::move(name),
                             flavor != object.end() && flavor->is_string() ? flavor->get<std::string>() : "");
}

// A socketpair whose end is the child's descriptor 3, closed here once it runs.
struct Spawned {
    pid_t pid = 0;
    int socket = -1;
};

std::optional<Spawned> spawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) return std::nullopt;
    FileDescriptor ours(ends[0]);
    FileDescriptor theirs(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Clears close-on-exec also when the end already is descriptor 3.
    ::posix_spawn_file_actions_adddup2(&actions, theirs.get(), 3);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // The service starts with default signal handling and nothing blocked.
    sigset_t all;
    sigset_t none;
    ::sigfillset(&all);
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // An exec failure comes back here as the error.
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0) return std::nullopt;
    ::fcntl(ours.get(), F_SETFL, ::fcntl(ours.get(), F_GETFL) | O_NONBLOCK);
    return Spawned{pid, ours.release()};
}

// A descriptor that turns readable when the process ends; -1 without one.
// Called directly: the C library's declaration cannot be linked from C++ here.
int pidfdOf(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

} // namespace

std::optional<std::vector<PboardEvent>> decodeBatch(const nlohmann::json& batch) {
    if (!batch.is_array()) return std::nullopt;
    std::vector<PboardEvent> events;
    for (const nlohmann::json& object : batch) {
        if (!object.is_object()) return std::nullopt;
        if (std::optional<PboardEvent> event = eventOf(object)) events.push_back(std::move(*event));
    }
    return events;
}

struct Helper::Connection {
    Connection(pid_t id, int end) : pid(id), socket(end) {}

    pid_t pid;
    FileDescriptor socket;
    QSocketNotifier* notifier = nullptr;
    FrameReader reader;
    // The service has answered a request: its end is an interruption from now on.
    bool answered = false;
};

struct Helper::Child {
    explicit Child(int pidfd) : ended(pidfd) {}

    // Readable once the process has ended (a pidfd); -1 when the kernel has none.
    FileDescriptor ended;
    QSocketNotifier* notifier = nullptr;
};

std::string Helper::installedService() {
    return QCoreApplication::applicationDirPath().toStdString() + "/../libexec/mulvo/studio.orlimont.mulvo.link";
}

Helper::Helper(std::string service, std::vector<std::string> arguments, QObject* parent)
    : QObject(parent),
      service_(std::move(service)),
      arguments_(std::move(arguments)) {
    restart_.setSingleShot(true);
    restart_.setInterval(std::chrono::milliseconds(static_cast<int>(restartDelay.count() * 1000)));
    QObject::connect(&restart_, &QTimer::timeout, this, &Helper::ask);
}

Helper::~Helper() {
    // Notifiers go before the descriptors they watch.
    if (connection_) delete connection_->notifier;
    for (const auto& [pid, child] : children_) delete child->notifier;
    connection_.reset();
    // A service whose socket is gone ends by itself; this makes sure of it.
    for (const auto& [pid, child] : children_) {
        ::kill(pid, SIGTERM);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    }
}

void Helper::startWatching() { ask(); }

std::optional<pid_t> Helper::servicePid() const {
    if (!connection_) return std::nullopt;
    return connection_->pid;
}

void Helper::ask() {
    if (!connection_ && !connect()) {
        watching_ = false;
        return;
    }
    const nlohmann::json request = {{"id", nextID_++}, {"call", "watchPasteboard"}};
    const std::optional<std::string> frame = LinkFrames::encode(request);
    // A service that is gone shows itself as the end of its socket, not here.
    if (frame) (void)::send(connection_->socket.get(), frame->data(), frame->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool Helper::connect() {
    const std::optional<Spawned> spawned = spawn(service_, arguments_);
    if (!spawned) return false;
    const pid_t pid = spawned->pid;

    auto child = std::make_unique<Child>(pidfdOf(pid));
    if (child->ended.get() >= 0) {
        child->notifier = new QSocketNotifier(child->ended.get(), QSocketNotifier::Read, this);
        QObject::connect(child->notifier, &QSocketNotifier::activated, this, [this, pid] { reap(pid); });
    }
    children_[pid] = std::move(child);

    connection_ = std::make_unique<Connection>(pid, spawned->socket);
    connection_->notifier = new QSocketNotifier(connection_->socket.get(), QSocketNotifier::Read, this);
    QObject::connect(connection_->notifier, &QSocketNotifier::activated, this, &Helper::readable);
    return true;
}

void Helper::readable() {
    std::array<char, 65536> chunk{};
    while (connection_) {
        const ssize_t got = ::recv(connection_->socket.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) return drop();
        const std::vector<std::string> messages =
            connection_->reader.take(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        for (const std::string& message : messages) {
            if (!connection_) return;
            handle(message);
        }
        if (connection_ && connection_->reader.broken()) return drop();
    }
}

void Helper::handle(std::string_view message) {
    const nlohmann::json json = nlohmann::json::parse(message, nullptr, false);
    if (!json.is_object()) return;
    if (const auto reply = json.find("reply"); reply != json.end() && reply->is_boolean()) {
        connection_->answered = true;
        watching_ = reply->get<bool>();
        return;
    }
    const auto batch = json.find("pasteboard");
    if (batch == json.end()) return;
    std::optional<std::vector<PboardEvent>> events = decodeBatch(*batch);
    if (events && onEvents_) onEvents_(*events);
}

void Helper::drop() {
    if (!connection_) return;
    const bool interrupted = connection_->answered;
    const pid_t pid = connection_->pid;
    connection_->notifier->setEnabled(false);
    connection_->notifier->deleteLater();
    connection_.reset();
    // A service that broke the framing or closed its end may still run: it must
    // not stay beside the next one.
    if (children_.contains(pid)) ::kill(pid, SIGTERM);
    watching_ = false;
    if (interrupted) restart_.start();
}

void Helper::reap(pid_t pid) {
    const auto found = children_.find(pid);
    if (found == children_.end()) return;
    // The process has ended; waiting cannot block.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    found->second->notifier->setEnabled(false);
    found->second->notifier->deleteLater();
    children_.erase(found);
    if (connection_ && connection_->pid == pid) drop();
}

} // namespace mulvo
