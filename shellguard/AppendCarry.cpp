#include "shellguard/AppendCarry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <thread>

namespace mulvo::AppendCarry {

namespace {

[[noreturn]] void fail() { throw std::system_error(errno, std::generic_category()); }

enum class Writers { none, some, unknown };

// A read lease is granted only while no one has the file open for writing.
// It is given back at once: held, it would make the next writer wait and
// notify this process with a signal, here one ignored by default.
Writers writersOf(int old) {
    ::fcntl(old, F_SETSIG, SIGURG);
    if (::fcntl(old, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(old, F_SETLEASE, F_UNLCK);
        return Writers::none;
    }
    return errno == EAGAIN ? Writers::some : Writers::unknown;
}

void appendTo(int into, const std::string& bytes) {
    // One write, as a shell's own: appends of others never fall inside it.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(into, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) fail();
        done += static_cast<std::size_t>(wrote);
    }
}

} // namespace

Carried carryOver(int old, std::uint64_t read, int into, std::chrono::milliseconds patience) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    Carried carried;
    std::uint64_t taken = read;
    int still = 0; // rounds without growth, where leases can't tell
    for (;;) {
        const Writers writers = writersOf(old);
        struct stat info {};
        if (::fstat(old, &info) != 0) fail();
        const auto size = static_cast<std::uint64_t>(info.st_size);
        if (size > taken) {
            std::string appended(size - taken, '\0');
            std::size_t got = 0;
            while (got < appended.size()) {
                const ssize_t part =
                    ::pread(old, appended.data() + got, appended.size() - got, static_cast<off_t>(taken + got));
                if (part < 0 && errno == EINTR) continue;
                if (part < 0) fail();
                if (part == 0) break;
                got += static_cast<std::size_t>(part);
            }
            appended.resize(got);
            appendTo(into, appended);
            taken += got;
            carried.lines += static_cast<std::uint64_t>(std::ranges::count(appended, '\n'));
            still = 0;
        } else {
            ++still;
        }
        // Without leases, a few quiet milliseconds stand for "nobody writes".
        if (writers == Writers::none || (writers == Writers::unknown && still >= 10)) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            carried.stillWritten = writers == Writers::some;
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    carried.bytes = taken - read;
    return carried;
}

} // namespace mulvo::AppendCarry
