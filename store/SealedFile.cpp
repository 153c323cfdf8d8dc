#include "store/SealedFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileDescriptor.h"
#include "base/Timestamp.h"
#include "platform/linux/AtomicFile.h"
#include "store/StorageFolder.h"

namespace mulvo::SealedFile {

namespace {
// Plaintext is sealed and written in pieces of this size.
constexpr std::size_t pieceSize = 1 << 20;

// Fills `size` bytes at `out` unless the file ends first; the count read, or
// -1 on an error.
ssize_t readFully(int fd, char* out, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::read(fd, out + filled, size - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(filled);
}
} // namespace

bool mayReplace(const std::filesystem::path& file, StorePolicy policy) {
    return policy == StorePolicy::replaceExisting || !AtomicFile::mayExist(file);
}

Saved save(const std::filesystem::path& file, const SealKey& key, const std::function<void(const Sink&)>& encode) {
    StorageFolder::create(file.parent_path()); // a failure shows in the write
    AtomicFile::Writer writer(file, 0600);
    try {
        SealedBox::Sealer sealer(key);
        writer.append(sealer.nonce());
        std::string plaintext, ciphertext;
        plaintext.reserve(2 * pieceSize);
        ciphertext.reserve(2 * pieceSize);
        const auto seal = [&] {
            ciphertext.clear();
            sealer.add(plaintext, ciphertext);
            writer.append(ciphertext);
            plaintext.clear();
        };
        encode([&](std::string_view piece) {
            plaintext += piece;
            if (plaintext.size() >= pieceSize) seal();
        });
        seal();
        writer.append(sealer.tag());
    } catch (const std::exception&) {
        return Saved::notSealed;
    }
    return writer.commit() ? Saved::yes : Saved::notWritten;
}

Opened open(const std::filesystem::path& file, const SealKey& key, std::uintmax_t maxBytes,
            const std::function<bool(std::string_view)>& consume) {
    // Non-blocking, so that a FIFO put at the path cannot hang the start.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT || errno == ENOTDIR ? Opened::missing : Opened::unreadable;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return Opened::unreadable;
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return Opened::unreadable;

    std::string nonce(SealedBox::nonceSize, '\0');
    if (readFully(fd.get(), nonce.data(), nonce.size()) != static_cast<ssize_t>(nonce.size()))
        return Opened::unreadable;
    SealedBox::Opener opener(key, nonce);
    // The last tagSize bytes read so far may be the tag: they are held back
    // at the front of the buffer until more of the file follows them.
    std::string buffer(pieceSize + SealedBox::tagSize, '\0');
    std::size_t held = 0;
    std::uintmax_t total = nonce.size(); // a file that grows past the cap while read is refused too
    for (;;) {
        const ssize_t n = readFully(fd.get(), buffer.data() + held, buffer.size() - held);
        if (n < 0) return Opened::unreadable;
        if (n == 0) break;
        held += static_cast<std::size_t>(n);
        total += static_cast<std::uintmax_t>(n);
        if (total > maxBytes) return Opened::unreadable;
        if (held <= SealedBox::tagSize) continue;
        const std::size_t ready = held - SealedBox::tagSize;
        opener.add(buffer.data(), ready);
        if (!consume(std::string_view(buffer.data(), ready))) return Opened::unreadable;
        buffer.replace(0, SealedBox::tagSize, buffer, ready, SealedBox::tagSize);
        held = SealedBox::tagSize;
    }
    if (held < SealedBox::tagSize) return Opened::unreadable;
    return opener.check(std::string_view(buffer.data(), SealedBox::tagSize)) ? Opened::yes : Opened::unreadable;
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file) {
    // A folder at the path is no damaged store; it is left where it is.
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
    const std::string base = file.string() + ".unreadable-" + timestamp(std::time(nullptr), TimestampForm::compact);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::filesystem::path aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            // A file system without RENAME_NOREPLACE: link() never replaces either.
            if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
            if (::link(file.c_str(), aside.c_str()) != 0) {
                if (errno == EEXIST) continue;
                return std::nullopt;
            }
            ::unlink(file.c_str());
        }
        // A symbolic link moved aside keeps its own mode: the call fails on it,
        // and what was there is kept aside all the same.
        const bool private0600 = ::fchmodat(AT_FDCWD, aside.c_str(), 0600, AT_SYMLINK_NOFOLLOW) == 0;
        static_cast<void>(private0600);
        return aside;
    }
    return std::nullopt;
}

} // namespace mulvo::SealedFile
