// mulvo-clipboard-log: prints who takes the X clipboard and who reads it, one
// JSON line per event, for Mulvo's link service. It takes exactly the
// arguments the service passes, runs until SIGTERM (status 0), until the X
// connection breaks (1), or stops at once when an extension is missing (3).
#include <csignal>
#include <cstdio>
#include <string_view>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "link/cliplog/ClipboardRecorder.h"
// Only the argument list, a constant: the tool links none of the watch library.
#include "watch/CorePboardLog.h"

namespace {

bool expectedArguments(int argc, char** argv) {
    if (argc != static_cast<int>(mulvo::PboardLog::arguments.size()) + 1) return false;
    for (std::size_t i = 0; i < mulvo::PboardLog::arguments.size(); ++i)
        if (argv[i + 1] != mulvo::PboardLog::arguments[i]) return false;
    return true;
}

void printUsage() {
    const auto& arguments = mulvo::PboardLog::arguments;
    std::fputs("usage: mulvo-clipboard-log", stderr);
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        std::fprintf(stderr, " %.*s", static_cast<int>(arguments[i].size()), arguments[i].data());
    std::fprintf(stderr, " PREDICATE\nwith the one PREDICATE Mulvo's link service passes: %.*s\n",
                 static_cast<int>(arguments.back().size()), arguments.back().data());
}

} // namespace

int main(int argc, char** argv) {
    if (!expectedArguments(argc, argv)) {
        printUsage();
        return 2;
    }
    // A stop arrives through a descriptor that the loop watches, whether it
    // comes from the service or from the end of the service.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int stop = signalfd(-1, &stops, SFD_CLOEXEC);
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (stop < 0) return 1;
    if (getppid() != parent) return 0; // the parent had already gone
    // A closed output is a write error, not a signal.
    std::signal(SIGPIPE, SIG_IGN);

    mulvo::ClipboardRecorder recorder(STDOUT_FILENO);
    return static_cast<int>(recorder.run(stop));
}
