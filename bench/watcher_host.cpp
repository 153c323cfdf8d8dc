// Runs the real watcher on the X server of $DISPLAY until killed, for the
// latency and idle-cost measurements of watcher_latency.sh and watcher_robust.sh.
// Usage: watcher_host <scratch folder> [--gaps] [--notices] [--link SERVICE] | --bare
// With --gaps it prints, once a second, the longest the main thread went
// without turning its event loop during that second ("gap <ms>").
// With --notices it prints "hushed <ns>" with the wall-clock time (ns since
// the epoch) whenever the watcher publishes a notice.
// With --bare it runs no watcher, only an event loop woken by a timer like the
// watcher's poll: the floor of the idle cost, measured beside the watcher.
// With --link it follows the link service SERVICE as the application does,
// prints "service <pid>" once it watches, and "reading <ns>" with the
// wall-clock time (ns since the epoch) whenever a reading is recorded.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include <QGuiApplication>
#include <QTimer>

#include "engine/SecretScanner.h"
#include "platform/Defaults.h"
#include "platform/qt/QtScheduler.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11Workspace.h"
#include "store/ClipLog.h"
#include "store/HistoryKey.h"
#include "store/KeyBook.h"
#include "watch/Helper.h"
#include "watch/LinkEvents.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace {
// Settings in memory: the defaults of every setting.
class NoDefaults final : public mulvo::Defaults {
public:
    std::optional<Value> object(std::string_view) const override { return std::nullopt; }
    void setObject(std::string_view, Value) override {}
    void removeObject(std::string_view) override {}
    void clear() override {}
};
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: watcher_host <scratch folder> [--gaps] [--notices] [--link SERVICE] | --bare\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    if (std::strcmp(argv[1], "--bare") == 0) {
        QTimer poll;
        poll.setTimerType(Qt::CoarseTimer);
        QObject::connect(&poll, &QTimer::timeout, [] {});
        poll.start(std::chrono::milliseconds(100));
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    const std::filesystem::path folder = argv[1];
    mulvo::X11Pasteboard board;
    mulvo::X11Workspace workspace;
    mulvo::SystemClock clock;
    mulvo::QtScheduler scheduler;
    NoDefaults defaults;
    mulvo::Preferences preferences(defaults);
    const mulvo::SealKey key = mulvo::HistoryKey::random();
    mulvo::ClipLog log(folder / "history.sealed", key);
    mulvo::KeyBook keys(folder / mulvo::KeyBook::fileName, key, mulvo::StorePolicy::replaceExisting);
    const mulvo::SecretScanner scanner({});
    mulvo::Watcher watcher({board, workspace, clock, scheduler}, log, preferences, &scanner, &keys);
    watcher.start();

    using Clock = std::chrono::steady_clock;
    QTimer beat;
    Clock::time_point last = Clock::now(), reported = last;
    Clock::duration longest{};
    bool gaps = false, notices = false;
    const char* service = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gaps") == 0) gaps = true;
        if (std::strcmp(argv[i], "--notices") == 0) notices = true;
        if (std::strcmp(argv[i], "--link") == 0 && i + 1 < argc) service = argv[++i];
    }
    if (gaps) {
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
            if (now - reported < std::chrono::seconds(1)) return;
            std::printf("gap %.1f\n", std::chrono::duration<double, std::milli>(longest).count());
            std::fflush(stdout);
            longest = {};
            reported = now;
        });
        beat.start(5);
    }
    const auto printNow = [](const char* what) {
        const auto wall = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%s %lld\n", what,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()));
        std::fflush(stdout);
    };
    if (notices) QObject::connect(&watcher, &mulvo::Watcher::noticePublished, [&] { printNow("hushed"); });
    std::unique_ptr<mulvo::Helper> helper;
    QTimer linked;
    std::size_t readings = 0;
    if (service) {
        helper = std::make_unique<mulvo::Helper>(service);
        mulvo::followLinkEvents(*helper, watcher, workspace);
        QObject::connect(&watcher, &mulvo::Watcher::revisionChanged, [&] {
            std::size_t now = 0;
            for (const mulvo::Clip& clip : log.clips()) now += clip.readers.size();
            if (now > readings) printNow("reading");
            readings = now;
        });
        QObject::connect(&linked, &QTimer::timeout, [&] {
            if (!helper->watching()) return;
            std::printf("service %d\n", static_cast<int>(helper->servicePid().value_or(0)));
            std::fflush(stdout);
            linked.stop();
        });
        helper->startWatching();
        linked.start(20);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
