// Runs the real watcher on the X server of $DISPLAY until killed, for the
// latency and idle-cost measurements of watcher_latency.sh and watcher_robust.sh.
// Usage: watcher_host <scratch folder> [--gaps]
// With --gaps it prints, once a second, the longest the main thread went
// without turning its event loop during that second ("gap <ms>").
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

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
        std::fprintf(stderr, "usage: watcher_host <scratch folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    QGuiApplication app(argc, argv);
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
    if (argc > 2 && std::strcmp(argv[2], "--gaps") == 0) {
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
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
