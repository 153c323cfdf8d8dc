#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>

#include <QObject>
#include <QPointer>

#include "base/FileDescriptor.h"

class QLocalServer;
class QLocalSocket;

namespace mulvo {

// One running program per user. The first start holds an exclusive lock on a
// file for its whole run, taken before any store is opened, so that no two
// processes write the same sealed files; beside the lock it listens on a local
// socket, where a later start asks it to show its window.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // $XDG_RUNTIME_DIR/studio.orlimont.mulvo, or `fallback` (the data folder)
    // when the runtime folder is not set.
    static std::filesystem::path standardFolder(const std::filesystem::path& fallback);

    // Makes `folder` (mode 0700) when it is not there; takes nothing yet. A
    // later start writes its line as soon as it connects: a peer silent for
    // `idleLimit` only holds a descriptor, and is dropped.
    explicit SingleInstance(std::filesystem::path folder, QObject* parent = nullptr,
                            std::chrono::milliseconds idleLimit = std::chrono::seconds(1));
    ~SingleInstance() override;

    enum class Lock { taken, heldElsewhere, unavailable };
    // Tries the lock without waiting. `unavailable` (logged) when the lock
    // file cannot be opened: the program then runs unguarded.
    Lock lock();
    // Starts listening; call it once the lock is taken. Emits showRequested()
    // for every "show" that arrives, and answers it. Each peer is served on
    // its own as its line comes; with `mostPeers` connected, a new one makes
    // room by dropping the peer silent longest, never one that has spoken.
    bool listen();
    static constexpr std::size_t mostPeers = 16;
    // The peers connected now, the dropped ones until the event loop ends them.
    std::size_t peerCount() const;
    // Asks the running program to show its window and waits for its answer,
    // `patience` at most, since it may still be starting: asks again when the
    // program is not listening yet or dropped this start unheard. False when
    // no answer came.
    bool sendShow(std::chrono::milliseconds patience = std::chrono::seconds(10)) const;
    enum class Claim {
        run,       // this process goes on
        done,      // another one runs, and showed its window when asked
        unanswered // another one holds the lock but did not answer
    };
    // Takes the lock for this run. When another program holds it, asks that
    // one to show its window, unless `quiet` (a start at login shows nothing
    // and asks nothing). A lock that cannot be had at all lets this one run
    // unguarded.
    Claim claim(bool quiet, std::chrono::milliseconds patience = std::chrono::seconds(10));

    std::filesystem::path lockFile() const { return folder_ / "instance.lock"; }
    std::filesystem::path socketFile() const { return folder_ / "instance.socket"; }

Q_SIGNALS:
    void showRequested();

private:
    void accept(QLocalSocket* peer);
    // Drops the peer when it is silent for `idleLimit_`: it only holds a descriptor.
    void expireLater(QLocalSocket* peer);
    // Reads the peer's line once it is whole, and answers a "show".
    void serve(QLocalSocket* peer);
    // Drops the peer that has been silent longest for a new one.
    void makeRoom();

    std::filesystem::path folder_;
    std::chrono::milliseconds idleLimit_;
    std::optional<FileDescriptor> lock_;
    QLocalServer* server_ = nullptr;             // a child
    std::deque<QPointer<QLocalSocket>> waiting_; // connected, line not yet whole; oldest first
};

} // namespace mulvo
