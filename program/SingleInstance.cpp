#include "program/SingleInstance.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "platform/ApplicationID.h"
#include "platform/LogSink.h"
#include "platform/linux/XdgFolders.h"

namespace mulvo {
namespace {

constexpr char showMessage[] = "show\n";
constexpr char shownAnswer[] = "shown\n";

// Bytes the peer sent that wait in the system, not yet read into its buffer.
int unread(QLocalSocket* peer) {
    int count = 0;
    return ::ioctl(static_cast<int>(peer->socketDescriptor()), FIONREAD, &count) == 0 ? count : 0;
}

QString qtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

} // namespace

std::filesystem::path SingleInstance::standardFolder(const std::filesystem::path& fallback) {
    const std::optional<std::filesystem::path> runtime = XdgFolders::runtime();
    return runtime ? *runtime / std::string(applicationID) : fallback;
}

SingleInstance::SingleInstance(std::filesystem::path folder, QObject* parent, std::chrono::milliseconds idleLimit)
    : QObject(parent),
      folder_(std::move(folder)),
      idleLimit_(idleLimit) {
    std::error_code ignored;
    if (std::filesystem::create_directories(folder_, ignored))
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Lock SingleInstance::lock() {
    const int fd = ::open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Log::appError("Couldn't open the instance lock: " + std::string(std::strerror(errno)));
        return Lock::unavailable;
    }
    lock_.emplace(fd);
    int result = 0;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) return Lock::taken;
    const int error = errno;
    lock_.reset();
    if (error == EWOULDBLOCK) return Lock::heldElsewhere;
    Log::appError("Couldn't take the instance lock: " + std::string(std::strerror(error)));
    return Lock::unavailable;
}

bool SingleInstance::listen() {
    if (server_) return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that died; the lock says nobody listens on it.
    QLocalServer::removeServer(qtPath(socketFile()));
    if (!server_->listen(qtPath(socketFile()))) {
        Log::appError("Couldn't listen for later starts: " + server_->errorString().toStdString());
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) accept(peer);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket* peer) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { serve(peer); });
    expireLater(peer);
    waiting_.emplace_back(peer);
    std::erase_if(waiting_, [](const QPointer<QLocalSocket>& other) { return other.isNull(); });
    if (waiting_.size() > mostPeers) makeRoom();
}

void SingleInstance::expireLater(QLocalSocket* peer) {
    QTimer::singleShot(idleLimit_, peer, [this, peer] {
        // One served is on its way out with its answer.
        if (std::ranges::find(waiting_, QPointer<QLocalSocket>(peer)) == waiting_.end()) return;
        // A line that has come but is not read yet gets another while.
        if (!peer->canReadLine() && unread(peer) > 0) return expireLater(peer);
        peer->abort();
        peer->deleteLater();
    });
}

void SingleInstance::serve(QLocalSocket* peer) {
    // One short line; anything longer is not ours.
    if (!peer->canReadLine() && peer->bytesAvailable() < 64) return;
    const QByteArray line = peer->readLine(64);
    std::erase(waiting_, QPointer<QLocalSocket>(peer));
    const QPointer<QLocalSocket> guard(peer);
    if (line == showMessage) {
        Q_EMIT showRequested();
        if (guard) peer->write(shownAnswer);
    }
    if (guard) peer->disconnectFromServer(); // once the answer is out
}

void SingleInstance::makeRoom() {
    // First one that has said nothing at all, else one whose part of a line
    // is all it sent; one with bytes still unread keeps its place.
    for (const bool partial : {false, true}) {
        const auto at = std::ranges::find_if(waiting_, [partial](const QPointer<QLocalSocket>& peer) {
            return unread(peer) == 0 && (partial || peer->bytesAvailable() == 0);
        });
        if (at == waiting_.end()) continue;
        QLocalSocket* peer = *at;
        waiting_.erase(at);
        peer->abort();
        peer->deleteLater();
        return;
    }
}

std::size_t SingleInstance::peerCount() const {
    return server_ ? static_cast<std::size_t>(server_->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size())
                   : 0;
}

bool SingleInstance::sendShow(std::chrono::milliseconds patience) const {
    using namespace std::chrono;
    // The first program takes the lock before it builds its model and listens
    // only after: give it a while to get there.
    const auto deadline = steady_clock::now() + patience;
    const auto left = [deadline] {
        return static_cast<int>(
            std::max<milliseconds::rep>(0, duration_cast<milliseconds>(deadline - steady_clock::now()).count()));
    };
    // Heard and dropped without an answer: an older program that doesn't
    // answer, or a drop; asked again a few times only, each ask a show.
    int unansweredAsks = 0;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(qtPath(socketFile()));
        if (socket.waitForConnected(std::min(1000, left()))) {
            socket.write(showMessage);
            if (socket.waitForBytesWritten(left())) {
                while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && left() > 0)
                    socket.waitForReadyRead(left());
                if (socket.canReadLine() && socket.readLine(64) == shownAnswer) return true;
                if (socket.state() != QLocalSocket::ConnectedState) ++unansweredAsks;
            }
            socket.abort();
        }
        if (left() == 0 || unansweredAsks >= 3) return false;
        std::this_thread::sleep_for(50ms);
    }
}

SingleInstance::Claim SingleInstance::claim(bool quiet, std::chrono::milliseconds patience) {
    if (lock() != Lock::heldElsewhere) return Claim::run;
    if (quiet) return Claim::done;
    return sendShow(patience) ? Claim::done : Claim::unanswered;
}

} // namespace mulvo
