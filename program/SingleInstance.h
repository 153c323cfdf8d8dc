#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>

#include <QObject>

#include "base/FileDescriptor.h"

class QLocalServer;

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
    // for every "show" that arrives. A peer is refused while `mostPeers` are
    // connected.
    bool listen();
    static constexpr std::size_t mostPeers = 16;
    // The peers connected now, the refused ones until the event loop ends them.
    std::size_t peerCount() const;
    // Asks the running program to show its window; waits for it to listen, a
    // little while at most, since it may still be starting. False when it
    // could not be reached.
    bool sendShow() const;
    // Takes the lock for this run: true when this process goes on. When
    // another program holds it, asks that one to show its window (unless
    // `quiet`: a start at login shows nothing) and gives false. A lock that
    // cannot be had at all lets this one run unguarded.
    bool claim(bool quiet);

    std::filesystem::path lockFile() const { return folder_ / "instance.lock"; }
    std::filesystem::path socketFile() const { return folder_ / "instance.socket"; }

Q_SIGNALS:
    void showRequested();

private:
    std::filesystem::path folder_;
    std::chrono::milliseconds idleLimit_;
    std::optional<FileDescriptor> lock_;
    QLocalServer* server_ = nullptr; // a child
};

} // namespace mulvo
