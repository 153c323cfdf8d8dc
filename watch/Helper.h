#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <QObject>
#include <QTimer>
#include <nlohmann/json_fwd.hpp>

#include "platform/Clock.h"

class QSocketNotifier;

namespace mulvo {

// Its header holds a raw string that moc cannot read.
struct PboardEvent;
// The events of one batch from the link service, in the batch's order; absent
// when the batch is not an array of objects. An object that is no event is
// skipped alone: "g" must be an integer, "pid" a number and "p" a string; "t"
// equal to "w" makes a write, anything else a read with "f" as its flavour.
std::optional<std::vector<PboardEvent>> decodeBatch(const nlohmann::json& batch);

// The application's client of the link service, on the main thread.
//
// The service is a process of its own, started here over a socketpair whose
// other end is its descriptor 3; nothing else of this process is inherited.
// Messages are framed JSON both ways. Asked to watch, the service answers
// whether it follows the clipboard's events, then sends them in batches.
//
// A service that cannot start, or ends before its first answer, is given up:
// `watching()` stays false until someone asks again. One that ends after it
// answered is started again and asked once more `restartDelay` later.
class Helper final : public QObject {
    Q_OBJECT

public:
    using Events = std::function<void(const std::vector<PboardEvent>&)>;

    static constexpr Seconds restartDelay{1.0};

    // `<folder of the running program>/../libexec/mulvo/studio.orlimont.mulvo.link`.
    static std::string installedService();

    // `service` with `arguments` is the program started; tests pass a stand-in.
    explicit Helper(std::string service = installedService(), std::vector<std::string> arguments = {},
                    QObject* parent = nullptr);
    ~Helper() override;

    // Called with every batch, an empty one included.
    void setOnEvents(Events onEvents) { onEvents_ = std::move(onEvents); }
    // True only after the service answered true to the last request. Not
    // announced: readers look when they need it.
    bool watching() const { return watching_; }
    // Asks the service to follow the clipboard's events, starting it when
    // there is none; returns at once.
    void startWatching();
    // The process id of the connected service, if any.
    std::optional<pid_t> servicePid() const;

private:
    struct Connection;
    struct Child;

    void ask();
    bool connect();
    void readable();
    void handle(std::string_view message);
    // The connection ended: the service went away, closed its end or broke the framing.
    void drop();
    void reap(pid_t pid);

    std::string service_;
    std::vector<std::string> arguments_;
    Events onEvents_;
    bool watching_ = false;
    std::unique_ptr<Connection> connection_;
    // Started services not yet reaped, the connected one among them.
    std::map<pid_t, std::unique_ptr<Child>> children_;
    QTimer restart_;
    long long nextID_ = 1;
};

} // namespace mulvo
