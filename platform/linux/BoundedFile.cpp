#include "platform/linux/BoundedFile.h"

#include "platform/linux/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mulvo::BoundedFile {

namespace {
Contents failed(Failure failure, int error = 0) {
    Contents contents;
    contents.failure = failure;
    contents.error = error;
    return contents;
}

} // namespace

std::string Contents::problem() const {
    if (!failure) return {};
    switch (*failure) {
    case Failure::missing: return "can't open: " + std::string(std::strerror(error));
    case Failure::notRegular: return "isn't a regular file";
    case Failure::tooLarge: return "is too large";
    case Failure::unreadable: break;
    }
    return "can't read: " + std::string(std::strerror(error));
}

Contents read(const std::filesystem::path& file, std::size_t cap, std::size_t spare) {
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
    // Regular files ignore the flag, so reads below behave as usual.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        return failed(error == ENOENT || error == ENOTDIR ? Failure::missing : Failure::unreadable, error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failed(Failure::unreadable, errno);
    if (!S_ISREG(info.st_mode)) return failed(Failure::notRegular);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (info.st_size < 0 || size > cap) return failed(Failure::tooLarge);

    // Read straight into the result. The size is a hint (the file may change
    // meanwhile, and /proc files report none), so one spare byte shows whether
    // more follows; growth past the cap is refused.
    Contents contents;
    contents.bytes.resize(size + 1 + spare);
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.bytes.size()) {
            if (filled > cap) return failed(Failure::tooLarge);
            contents.bytes.resize(std::min(contents.bytes.size() * 2, cap + 1 + spare));
        }
        const ssize_t n = ::read(fd.get(), contents.bytes.data() + filled, contents.bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(Failure::unreadable, errno);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > cap) return failed(Failure::tooLarge);
    contents.bytes.reserve(filled + spare); // no copy unless the file grew
    contents.bytes.resize(filled);
    return contents;
}

} // namespace mulvo::BoundedFile
