#include "platform/linux/BoundedFile.h"

#include "base/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mulvo::BoundedFile {

namespace {
template <class Result = Contents>
Result failed(Failure failure, int error = 0) {
    Result result;
    result.failure = failure;
    result.error = error;
    return result;
}

std::string describe(const std::optional<Failure>& failure, int error) {
    if (!failure) return {};
    switch (*failure) {
    case Failure::missing: return "can't open: " + std::string(std::strerror(error));
    case Failure::notRegular: return "isn't a regular file";
    case Failure::tooLarge: return "is too large";
    case Failure::unreadable: break;
    }
    return "can't read: " + std::string(std::strerror(error));
}

// Opens a regular file of at most `cap` bytes (by its size now); else -1, with
// `refused` saying why. O_NONBLOCK: opening a FIFO with no writer would
// otherwise wait for one. Regular files ignore the flag.
template <class Result>
int openBounded(const std::filesystem::path& file, std::size_t cap, Result& refused, std::size_t& size) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        refused = failed<Result>(error == ENOENT || error == ENOTDIR ? Failure::missing : Failure::unreadable, error);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        refused = failed<Result>(Failure::unreadable, errno);
        return -1;
    }
    size = static_cast<std::size_t>(info.st_size);
    if (!S_ISREG(info.st_mode))
        refused = failed<Result>(Failure::notRegular);
    else if (info.st_size < 0 || size > cap)
        refused = failed<Result>(Failure::tooLarge);
    else
        return fd.release();
    return -1;
}

} // namespace

std::string Contents::problem() const { return describe(failure, error); }
std::string Mapping::problem() const { return describe(failure, error); }

Contents read(const std::filesystem::path& file, std::size_t cap, std::size_t spare) {
    Contents refused;
    std::size_t size = 0;
    const FileDescriptor fd(openBounded(file, cap, refused, size));
    if (fd.get() < 0) return refused;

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

void Mapping::release() {
    if (address_) ::munmap(address_, mapped_);
    address_ = nullptr;
    size_ = mapped_ = 0;
}

Mapping::~Mapping() { release(); }

Mapping::Mapping(Mapping&& other) noexcept
    : failure(other.failure),
      error(other.error),
      address_(std::exchange(other.address_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

Mapping& Mapping::operator=(Mapping&& other) noexcept {
    if (this != &other) {
        release();
        failure = other.failure;
        error = other.error;
        address_ = std::exchange(other.address_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

Mapping map(const std::filesystem::path& file, std::size_t cap) {
    Mapping mapping;
    std::size_t size = 0;
    const FileDescriptor fd(openBounded(file, cap, mapping, size));
    if (fd.get() < 0) return mapping;
    if (size == 0) return mapping; // nothing to map: empty bytes
    // MAP_POPULATE enters the pages already in the page cache at once, in place
    // of a fault per few pages on first read.
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
    if (address == MAP_FAILED) return failed<Mapping>(Failure::unreadable, errno);
    mapping.address_ = address;
    mapping.size_ = mapping.mapped_ = size;
    return mapping;
}

namespace {

std::size_t wholePages(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// Fresh anonymous memory is zeroed by the kernel as it is first touched, a
// fault per page; in huge pages that is a fault per 2 MB, entered at once
// where the kernel can.
void preparePages(void* address, std::size_t length) {
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    if (length < hugePage) return;
    ::madvise(address, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(address, length, MADV_POPULATE_WRITE);
#endif
}

// Anonymous memory of at least `length` bytes, growing in place of `mapping`'s
// without copying what it holds; false, with errno, when that fails.
bool reserve(void*& address, std::size_t& mapped, std::size_t length) {
    length = wholePages(length);
    if (length <= mapped) return true;
    void* moved = address ? ::mremap(address, mapped, length, MREMAP_MAYMOVE)
                          : ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (moved == MAP_FAILED) return false;
    address = moved;
    mapped = length;
    preparePages(address, length);
    return true;
}

} // namespace

Mapping copy(const std::filesystem::path& file, std::size_t cap) {
    Mapping mapping;
    std::size_t size = 0;
    const FileDescriptor fd(openBounded(file, cap, mapping, size));
    if (fd.get() < 0) return mapping;

    // As read(): the size is a hint, and room for one byte more shows whether
    // the file grew; growth past the cap is refused.
    if (!reserve(mapping.address_, mapping.mapped_, size + 1)) return failed<Mapping>(Failure::unreadable, errno);
    std::size_t filled = 0;
    for (;;) {
        if (filled == mapping.mapped_) {
            if (filled > cap) return failed<Mapping>(Failure::tooLarge);
            if (!reserve(mapping.address_, mapping.mapped_, std::min(filled * 2, cap + 1)))
                return failed<Mapping>(Failure::unreadable, errno);
        }
        const ssize_t n = ::read(fd.get(), static_cast<char*>(mapping.address_) + filled, mapping.mapped_ - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed<Mapping>(Failure::unreadable, errno);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > cap) return failed<Mapping>(Failure::tooLarge);
    ::mprotect(mapping.address_, mapping.mapped_, PROT_READ);
    mapping.size_ = filled;
    return mapping;
}

Contents readInPieces(const std::filesystem::path& file, std::size_t cap, std::size_t piece, const Take& take) {
    Contents refused;
    std::size_t size = 0;
    const FileDescriptor fd(openBounded(file, cap, refused, size));
    if (fd.get() < 0) return refused;

    // The buffer is a Mapping of anonymous memory: it grows without a copy,
    // and a file that never allows a cut costs what read() would.
    Mapping buffer;
    std::size_t held = 0; // bytes read and not yet taken
    std::size_t total = 0;
    if (!reserve(buffer.address_, buffer.mapped_, std::min(piece, size + 1))) return failed(Failure::unreadable, errno);
    auto* bytes = static_cast<char*>(buffer.address_);
    for (;;) {
        if (held == buffer.mapped_) {
            const std::size_t taken = take({bytes, held}, false);
            if (taken > 0) {
                std::memmove(bytes, bytes + taken, held - taken);
                held -= taken;
            } else {
                const std::size_t rest = size > total ? size - total : 0;
                if (!reserve(buffer.address_, buffer.mapped_, std::max(held * 2, held + rest + 1)))
                    return failed(Failure::unreadable, errno);
                bytes = static_cast<char*>(buffer.address_);
            }
        }
        const ssize_t n = ::read(fd.get(), bytes + held, buffer.mapped_ - held);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(Failure::unreadable, errno);
        }
        if (n == 0) break;
        held += static_cast<std::size_t>(n);
        total += static_cast<std::size_t>(n);
        if (total > cap) return failed(Failure::tooLarge);
    }
    take({bytes, held}, true);
    return {};
}

Contents readThrough(const std::filesystem::path& file, std::size_t cap, std::span<char> buffer,
                     const std::function<void(std::string_view bytes)>& take) {
    Contents refused;
    std::size_t size = 0;
    const FileDescriptor fd(openBounded(file, cap, refused, size));
    if (fd.get() < 0) return refused;
    if (buffer.empty()) return failed(Failure::unreadable, EINVAL);
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(Failure::unreadable, errno);
        }
        if (n == 0) return {};
        total += static_cast<std::size_t>(n);
        if (total > cap) return failed(Failure::tooLarge);
        take({buffer.data(), static_cast<std::size_t>(n)});
    }
}

} // namespace mulvo::BoundedFile
