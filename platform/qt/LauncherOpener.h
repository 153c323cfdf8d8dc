#pragma once
#include <deque>
#include <functional>

#include <QObject>
#include <QTimer>

#include "platform/Opener.h"

class QSocketNotifier;

namespace mulvo {

class Launcher;

// Opens web pages through the launcher, whose answers it reads as they come,
// on the main thread's event loop. A launcher that ended, or that gives no
// answer in time, is given up: every page asked for then answers false.
class LauncherOpener final : public QObject, public Opener {
public:
    // `launcher` outlives the opener.
    explicit LauncherOpener(Launcher& launcher);

    void openUrl(std::string_view url, std::function<void(bool opened)> answer) override;

private:
    void read();
    void giveUp(const char* why);

    Launcher& launcher_;
    QSocketNotifier* notifier_ = nullptr;
    // Runs while an answer is due.
    QTimer limit_;
    // The answers due, in the order the addresses were sent.
    std::deque<std::function<void(bool)>> waiting_;
};

} // namespace mulvo
