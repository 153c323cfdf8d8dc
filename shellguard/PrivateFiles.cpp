/*
 * Creates the user's private backup folders and files with POSIX calls, and failing calls throw
 * std::system_error carrying errno. makeFolder builds missing parents first by recursion. copyFile
 * and writeFile both go through newFile, which creates the file exclusively without following a
 * link and unlinks it if filling it throws.
 */
#include "shellguard/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>

#include "base/FileDescriptor.h"

namespace mulvo::PrivateFiles {

namespace {

[[noreturn]] void fail(int number) { throw std::system_error(number, std::generic_category()); }

void writeAll(int to, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(to, bytes.data(), bytes.size());
        // EINTR retries the same write; a short write leaves the rest in `bytes` for the next
        // turn.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) fail(errno);
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

// The kernel's in-place copy where the file systems allow it, else plain reads and writes.
void copyBytes(int from, int to) {
    bool direct = true;
    std::string buffer;
    for (;;) {
        if (direct) {
            // Null offsets use and advance both files' own positions; up to 1 GiB per call,
            // looping until 0 marks the end.
            const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
            if (copied > 0) continue;
            if (copied == 0) return;
            if (errno == EINTR) continue;
            // These errors mean the kernel can't copy between these files, so the loop continues
            // with a 1 MiB buffer from the current positions.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) fail(errno);
            direct = false;
            buffer.resize(std::size_t{1} << 20);
        }
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail(errno);
        if (got == 0) return;
        writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}

// A new 0600 file at `to`, never made through a link, filled by `fill`; no
// partial file is left when that fails.
void newFile(const std::filesystem::path& to, const std::function<void(int fd)>& fill) {
    // O_EXCL fails with EEXIST when anything is already at `to`; O_NOFOLLOW refuses a final
    // symbolic link.
    FileDescriptor file(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) fail(errno);
    try {
        fill(file.get());
        // A failed close counts as a failure too, so that file is unlinked as well.
        if (!file.close()) fail(errno);
    } catch (const std::system_error&) {
        ::unlink(to.c_str());
        throw;
    }
}

} // namespace

void makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code form makes a failed stat read as "not a directory" instead of throwing.
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
    const std::filesystem::path parent = folder.parent_path();
    // The root's parent is itself, which ends the recursion; "a/b" goes to "a", then to "", which
    // returns.
    if (parent != folder) makeFolder(parent);
    if (::mkdir(folder.c_str(), 0700) == 0) {
        if (::chmod(folder.c_str(), 0700) != 0) fail(errno); // whatever the umask took away
        return;
    }
    const int number = errno;
    // EEXIST covers another creator or a non-folder; the check below turns a plain file into
    // ENOTDIR.
    if (number != EEXIST) fail(number);
    if (!std::filesystem::is_directory(folder, error)) fail(ENOTDIR);
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    const FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (source.get() < 0) fail(errno);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) fail(errno);
    // Checked before newFile so no empty target is made for a directory source.
    if (S_ISDIR(info.st_mode)) fail(EISDIR);
    newFile(to, [&source](int fd) { copyBytes(source.get(), fd); });
}

void writeFile(const std::filesystem::path& to, std::string_view bytes) {
    newFile(to, [bytes](int fd) { writeAll(fd, bytes); });
}

} // namespace mulvo::PrivateFiles
