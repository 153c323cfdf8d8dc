#include <cstdlib>
#include <filesystem>
#include <string>

#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "platform/linux/BoundedFile.h"
#include "platform/linux/SystemCode.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// `sleep 60` from the file at `program`, ended when it goes.
class Sleeper {
public:
    explicit Sleeper(const fs::path& program) {
        std::string path = program.string(), seconds = "60";
        char* argv[] = {path.data(), seconds.data(), nullptr};
        if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    ~Sleeper() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
};

// A library the system's sleep maps anyway, so that preloading a copy of it
// changes nothing but where the code comes from.
fs::path systemLibrary() {
    const std::string maps = BoundedFile::read("/proc/self/maps", BoundedFile::noCap).bytes;
    const std::size_t at = maps.find("/libc.so");
    if (at == std::string::npos) return {};
    const std::size_t start = maps.rfind(' ', at) + 1;
    return maps.substr(start, maps.find('\n', at) - start);
}

// Whether `maps` maps `path` to run: its code, not only its first, read-only
// part, which the kernel or the loader maps a moment before the code.
bool mapsToRun(const std::string& maps, const std::string& path) {
    for (std::size_t at = maps.find(path); at != std::string::npos; at = maps.find(path, at + 1)) {
        const std::size_t start = maps.rfind('\n', at) + 1; // npos + 1 is 0: the first line
        const std::size_t perms = maps.find(' ', start) + 1;
        if (maps.compare(at + path.size(), 1, "\n") == 0 && maps[perms + 2] == 'x') return true;
    }
    return false;
}

// Waits until the process has mapped `path` to run.
bool mapped(pid_t pid, const std::string& path) {
    for (int tries = 0; tries < 5000; ++tries) {
        if (mapsToRun(BoundedFile::read("/proc/" + std::to_string(pid) + "/maps", BoundedFile::noCap).bytes, path))
            return true;
        ::usleep(1000);
    }
    return false;
}

TEST(SystemCodeTest, OnlyAProcessRunningTheSystemsFilesAloneCounts) {
    const fs::path sleep = "/usr/bin/sleep";
    ASSERT_TRUE(SystemCode::isSystemFile(sleep.string()));
    const Sleeper genuine(sleep);
    ASSERT_TRUE(mapped(genuine.pid(), sleep.string()));
    EXPECT_TRUE(SystemCode::runs(genuine.pid()));

    // The same program under a system helper's name, from a folder of the user's.
    const test::TempFolder folder;
    const fs::path copy = folder.path() / "xfsettingsd";
    fs::copy_file(sleep, copy);
    const Sleeper impostor(copy);
    ASSERT_TRUE(mapped(impostor.pid(), copy.string()));
    EXPECT_FALSE(SystemCode::runs(impostor.pid()));

    // The system's program with code of the user's preloaded.
    const fs::path library = systemLibrary();
    ASSERT_FALSE(library.empty());
    const fs::path preload = folder.path() / library.filename();
    fs::copy_file(library, preload);
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    const Sleeper preloaded(sleep);
    ::unsetenv("LD_PRELOAD");
    ASSERT_TRUE(mapped(preloaded.pid(), preload.string()));
    EXPECT_FALSE(SystemCode::runs(preloaded.pid()));

    EXPECT_FALSE(SystemCode::runs(::getpid())); // a test built in the checkout
    EXPECT_FALSE(SystemCode::runs(0));
}

TEST(SystemCodeTest, ASystemFileIsRootsAloneInASystemFolder) {
    const test::TempFolder folder;
    const std::string sleep = "/usr/bin/sleep";
    const struct {
        std::string path;
        bool system;
    } cases[] = {
        {sleep, true},
        {"/usr/bin", false},              // a folder
        {"/usr/bin/../bin/sleep", false}, // not the path the kernel gives
        {"/usr/bin/no-such-program", false},
        {(folder.path() / "sleep").string(), false},
        {"/proc/self/exe", false},
        {"", false},
    };
    fs::copy_file(sleep, folder.path() / "sleep");
    for (const auto& [path, system] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(SystemCode::isSystemFile(path), system);
    }
}

} // namespace
} // namespace mulvo
