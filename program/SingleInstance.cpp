#include "program/SingleInstance.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (peerCount() > mostPeers) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            QTimer::singleShot(idleLimit_, peer, [peer] {
                peer->abort();
                peer->deleteLater();
            });
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // One short line; anything longer is not ours.
                if (!peer->canReadLine() && peer->bytesAvailable() < 64) return;
                const QByteArray line = peer->readLine(64);
                peer->disconnectFromServer();
                if (line == showMessage) Q_EMIT showRequested();
            });
        }
    });
    return true;
}

std::size_t SingleInstance::peerCount() const {
    return server_ ? static_cast<std::size_t>(server_->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size())
                   : 0;
}

bool SingleInstance::sendShow() const {
    using namespace std::chrono_literals;
    // The first program takes the lock before it builds its model and listens
    // only after: give it a while to get there.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(qtPath(socketFile()));
        if (socket.waitForConnected(1000)) {
            socket.write(showMessage);
            const bool sent = socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            return sent;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

bool SingleInstance::claim(bool quiet) {
    if (lock() != Lock::heldElsewhere) return true;
    if (!quiet) sendShow();
    return false;
}

} // namespace mulvo
