#include "platform/qt/LauncherOpener.h"

#include <chrono>
#include <utility>

#include <QSocketNotifier>

#include "platform/LogSink.h"
#include "platform/linux/Launcher.h"

namespace mulvo {

namespace {
// Past the launcher's wait for xdg-open: a launcher that takes longer is stuck.
constexpr std::chrono::seconds answerMargin{10};
} // namespace

LauncherOpener::LauncherOpener(Launcher& launcher) : launcher_(launcher) {
    limit_.setSingleShot(true);
    limit_.setInterval(launcher.grace() + answerMargin);
    connect(&limit_, &QTimer::timeout, this, [this] { giveUp("launcher: no answer; web pages won't open"); });
    if (launcher_.answers() < 0) return;
    notifier_ = new QSocketNotifier(launcher_.answers(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LauncherOpener::read);
}

void LauncherOpener::openUrl(std::string_view url, std::function<void(bool opened)> answer) {
    if (!answer) answer = [](bool) {};
    if (!notifier_ || !launcher_.send(url)) {
        // Later, as every answer comes.
        QTimer::singleShot(0, this, [answer = std::move(answer)] { answer(false); });
        return;
    }
    waiting_.push_back(std::move(answer));
    if (!limit_.isActive()) limit_.start();
}

void LauncherOpener::read() {
    for (;;) {
        const Launcher::Answer got = launcher_.receive();
        if (got == Launcher::Answer::none) return;
        if (got == Launcher::Answer::gone) {
            giveUp("launcher: ended; web pages won't open");
            return;
        }
        if (waiting_.empty()) continue;
        std::function<void(bool)> answer = std::move(waiting_.front());
        waiting_.pop_front();
        // The launcher takes the addresses in turn: the next one's time starts now.
        if (waiting_.empty())
            limit_.stop();
        else
            limit_.start();
        answer(got == Launcher::Answer::opened);
    }
}

void LauncherOpener::giveUp(const char* why) {
    Log::appError(why);
    limit_.stop();
    // Off the descriptor before it closes; the notifier may be the one
    // whose signal runs this.
    if (notifier_) {
        notifier_->setEnabled(false);
        std::exchange(notifier_, nullptr)->deleteLater();
    }
    launcher_.close();
    std::deque<std::function<void(bool)>> waiting = std::exchange(waiting_, {});
    for (std::function<void(bool)>& answer : waiting) answer(false);
}

} // namespace mulvo
