#include <csignal>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/linux/CoreDumps.h"
#include "support/ForkedChild.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// Crashes a child of the calling process in the current folder and tells
// whether the kernel wrote its core.
bool crashDumpsCore() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WCOREDUMP(status);
}

// In a forked child in `folder`, with the core limit raised as far as it goes:
// the crash of a child before and after forbid(), what it leaves readable.
std::string report(const fs::path& folder) {
    return test::inChild([&] {
        if (::chdir(folder.c_str()) != 0) return std::string("(no folder)");
        rlimit limit{};
        ::getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_CORE, &limit);
        std::string lines = crashDumpsCore() ? "core before\n" : "no core before\n";
        lines += CoreDumps::forbid() ? "forbidden\n" : "not forbidden\n";
        lines += "dumpable " + std::to_string(::prctl(PR_GET_DUMPABLE)) + "\n";
        ::getrlimit(RLIMIT_CORE, &limit);
        lines += "core limit " + std::to_string(limit.rlim_cur) + "\n";
        // What the program reads of itself stays readable.
        std::error_code error;
        lines += fs::read_symlink("/proc/self/exe", error).empty() ? "no exe\n" : "exe\n";
        lines += test::fileBytes("/proc/self/status").empty() ? "no status\n" : "status\n";
        lines += fs::directory_iterator("/proc/self/fd", error) == fs::directory_iterator() ? "no fds\n" : "fds\n";
        return lines + (crashDumpsCore() ? "core after" : "no core after");
    });
}

TEST(CoreDumpsTest, ACrashLeavesNoCoreAndTheProcessStillReadsItself) {
    test::TempFolder folder;
    const std::string got = report(folder.path());
    if (got.starts_with("no core before")) GTEST_SKIP() << "this system writes no core files";
    EXPECT_EQ(got, "core before\n"
                   "forbidden\n"
                   "dumpable 0\n"
                   "core limit 0\n"
                   "exe\n"
                   "status\n"
                   "fds\n"
                   "no core after");
}

} // namespace
} // namespace mulvo
