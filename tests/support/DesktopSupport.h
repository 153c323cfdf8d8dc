#pragma once
#include <chrono>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include "support/OutsideProcess.h"

namespace mulvo::test {

// Turns the event loop until `done` holds or `limit` passes; true when it held.
// The default limit only fails a broken build, also on a busy machine.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Turns the event loop until every timer of this thread started before the
// call with at most `delay` has fired, however slow the machine: how a test
// sees that something due within `delay` did not happen. The margin covers
// Qt's rounding of coarse timers (up to 5 %).
inline bool waitPast(std::chrono::milliseconds delay) {
    bool past = false;
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&marker, &QTimer::timeout, [&] { past = true; });
    marker.start(delay + delay / 10 + std::chrono::milliseconds(20));
    return waitUntil([&] { return past; }, delay + std::chrono::seconds(60));
}

// Runs another program to its end while this one keeps serving the clipboard;
// gives its standard output, and its process id through `pid` when given.
inline std::string runOutside(const QString& program, const QStringList& arguments, const std::string& input = {},
                              qint64* pid = nullptr) {
    OutsideProcess process(program, arguments);
    if (!process.started()) return "(did not start)";
    if (pid) *pid = process.pid();
    process.write(input);
    process.closeInput();
    if (!waitUntil([&] {
            process.output(); // drained as it comes, so that it never waits for a full pipe
            return !process.running();
        })) {
        process.kill();
        return "(timed out)";
    }
    return process.output();
}

// Another program copies `data` as `type` (xclip stays behind as the owner).
inline void copyOutside(const std::string& data, const char* type = "UTF8_STRING") {
    runOutside("xclip", {"-selection", "clipboard", "-t", type, "-i"}, data);
}

inline std::string pasteOutside(const char* type) {
    return runOutside("xclip", {"-selection", "clipboard", "-t", type, "-o"});
}

} // namespace mulvo::test
