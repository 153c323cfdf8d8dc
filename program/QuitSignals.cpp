/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit through a pipe shared, in file-level
 * state, by the signal handler and the one instance: the handler writes a byte, a socket notifier
 * on the read end drains it on the event loop and quits the application. The destructor puts the
 * default handlers back before closing the pipe.
 */
#include "program/QuitSignals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/LogSink.h"

namespace mulvo {
namespace {

constexpr std::array quitSignals{SIGTERM, SIGINT, SIGHUP};
// Read end, write end; -1 while no instance exists.
int pipeEnds[2] = {-1, -1};

extern "C" void onQuitSignal(int) {
    // The interrupted code may read errno after the handler returns, and write can change it.
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already holds a quit.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::appError("Couldn't follow the quit signals");
        return;
    }
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : quitSignals) ::sigaction(signal, &action, nullptr);

    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] {
        char bytes[16];
        // The non-blocking read ends once the pipe is empty, so several signals give one quit.
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {}
        QCoreApplication::quit();
    });
}

QuitSignals::~QuitSignals() {
    if (pipeEnds[0] < 0) return;
    // Handlers go back to the default before the pipe closes, so that a late signal writes to no
    // closed descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : quitSignals) ::sigaction(signal, &action, nullptr);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace mulvo
