#pragma once
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace mulvo::test {

// Starts `ask` with an answer callback and runs the event loop until the
// answer comes back from the bus (at most five seconds).
inline std::optional<bool> answerOf(const std::function<void(std::function<void(bool)>)>& ask) {
    std::optional<bool> answer;
    ask([&](bool value) { answer = value; });
    const QDeadlineTimer deadline(5000);
    while (!answer && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return answer;
}

} // namespace mulvo::test
