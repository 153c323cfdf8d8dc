/*
 * File work behind ShellHooks. readText loads a capped, UTF-8-checked startup file, and blockRange
 * finds the marked block in it. writeData replaces a file atomically: it writes a private
 * temporary file beside the link-resolved target, fsyncs it, sets the final mode, renames it over
 * the target and fsyncs the folder. backUp copies a file into the backups folder under a
 * time-stamped, collision-free name. Low-level failures come out as ShellHookError, with the
 * file's path in the message.
 */
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "base/FileDescriptor.h"
#include "base/Timestamp.h"
#include "base/Unicode.h"
#include "shellguard/ShellHooks.h"
#include "shellguard/WholeFile.h"

namespace mulvo {

namespace fs = std::filesystem;

namespace {

// Eight upper-case hexadecimal digits, new for each call.
std::string randomTag() {
    std::array<unsigned char, 4> bytes{};
    // A short or failed read throws rather than giving a tag shorter than eight digits.
    if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        throw std::system_error(errno, std::generic_category());
    std::string tag;
    for (unsigned char byte : bytes) {
        static constexpr char digits[] = "0123456789ABCDEF";
        // High nibble first, so byte 0x3C gives "3C".
        tag += digits[byte >> 4U];
        tag += digits[byte & 0xFU];
    }
    return tag;
}

// The file a path ends at once every link on the way is followed; a link to
// nothing still names where the file will be.
fs::path resolved(const fs::path& file) {
    fs::path target = file;
    std::error_code error;
    // The 40-hop limit ends a link loop; if symlink_status fails, is_symlink is false and the walk
    // stops at the current path.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error) break;
        // A relative link is taken from the link's own folder: /home/u/.zshrc pointing at
        // dotfiles/zshrc gives /home/u/dotfiles/zshrc.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    // weakly_canonical accepts a missing tail, so a dangling link still yields its intended
    // location; on error the unnormalised path is kept.
    const fs::path canonical = fs::weakly_canonical(target, error);
    return error ? target : canonical;
}

void writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may take fewer bytes than asked, so the loop sends the rest; EINTR is retried
        // instead of failing.
        const ssize_t wrote = ::write(fd, data.data(), data.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) throw std::system_error(errno, std::generic_category());
        data.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

// Makes the folder and any missing parents, each with exactly `mode`.
void makeFolders(const fs::path& folder, mode_t mode) {
    fs::path built;
    // An absolute path yields its root first, then each component, so "/a/b" tries "/", "/a",
    // "/a/b"; existing ones fail with EEXIST and are passed over untouched.
    for (const fs::path& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), mode) == 0) {
            // mkdir's mode is reduced by the umask, so chmod sets the exact mode on folders this
            // call created; existing folders keep theirs.
            if (::chmod(built.c_str(), mode) != 0) throw std::system_error(errno, std::generic_category());
        } else if (errno != EEXIST) {
            throw std::system_error(errno, std::generic_category());
        }
    }
    std::error_code error;
    // EEXIST also covers a plain file at that name, which this check rejects.
    if (!fs::is_directory(folder, error)) throw std::system_error(ENOTDIR, std::generic_category());
}

} // namespace

std::string ShellHooks::readText(const fs::path& file) {
    std::string bytes;
    try {
        bytes = WholeFile::read(file, WholeFile::textCap);
    } catch (const std::system_error& error) {
        throw ShellHookError::unreadable(file, error.code().message());
    } catch (const WholeFile::Refused& refused) {
        throw ShellHookError::unreadable(file, refused.what());
    }
    if (!Unicode::isValidUTF8(bytes)) throw ShellHookError::unreadable(file, "not UTF-8 text");
    return bytes;
}

std::optional<TextRange> ShellHooks::blockRange(std::string_view text) {
    std::size_t begin = text.find(beginMarker);
    // Only a marker at offset 0 or right after a line feed counts, so "echo # >>> mulvo >>>"
    // inside a line is skipped.
    while (begin != std::string_view::npos && begin != 0 && text[begin - 1] != '\n')
        begin = text.find(beginMarker, begin + beginMarker.size());
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t end = text.find(endMarker, begin + beginMarker.size());
    if (end == std::string_view::npos) return std::nullopt;
    std::size_t last = end + endMarker.size();
    // One trailing line feed is included so taking the block out leaves no blank line. For
    // beginMarker + "\n" + endMarker + "\n" (32 bytes), end is 16 and last becomes 32, giving {0,
    // 32}.
    if (last < text.size() && text[last] == '\n') ++last;
    return TextRange{begin, last};
}

void ShellHooks::writeData(std::string_view data, const fs::path& file, mode_t newMode, const Written& written) {
    writeData([data](const Put& put) { put(data); }, file, newMode, written);
}

void ShellHooks::writeData(const Fill& fill, const fs::path& file, mode_t newMode, const Written& written,
                           const std::function<void()>& ready) {
    const fs::path target = resolved(file);
    struct stat info {};
    // Only permission bits (07777) are kept; a target that can't be stat'ed, usually a missing
    // one, gets newMode.
    const mode_t mode = ::stat(target.c_str(), &info) == 0 ? info.st_mode & 07777 : newMode;
    fs::path temporary;
    try {
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (error) throw std::system_error(error);
        // Created 0600 and exclusive: the data is never readable by others
        // before the rename, and a planted link or file is never written through.
        int fd = -1;
        // Up to 16 random names are tried; any error other than a name clash ends the loop at
        // once.
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            temporary = target.parent_path() / ("." + target.filename().string() + ".mulvo-" + randomTag());
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            // errno is saved before other calls can overwrite it.
            const int number = errno;
            // Cleared so the handler below never unlinks a name this call failed to create, which
            // may belong to someone else.
            temporary.clear();
            throw std::system_error(number, std::generic_category());
        }
        FileDescriptor owned(fd);
        fill([fd](std::string_view piece) { writeAll(fd, piece); });
        // The data reaches disk before the rename, so a crash can't leave the target replaced by
        // an empty or partial file.
        if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category());
        if (written) written(temporary);
        // The final mode is applied only after the data is written. close() is checked because it
        // can report a deferred write error.
        if (::fchmod(fd, mode) != 0 || !owned.close()) throw std::system_error(errno, std::generic_category());
        if (ready) ready();
    } catch (const std::system_error& error) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        throw ShellHookError::unwritable(file, error.code().message());
    } catch (...) {
        // Errors that aren't system_error, such as anything thrown by fill or ready, still remove
        // the temporary file but pass through unchanged.
        if (!temporary.empty()) ::unlink(temporary.c_str());
        throw;
    }
    // rename replaces the target in one step; a failure removes the temporary file and leaves the
    // target as it was.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string reason = ::strerror(errno);
        ::unlink(temporary.c_str());
        throw ShellHookError::unwritable(file, reason);
    }
    const FileDescriptor folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // fsync on the folder makes the rename itself durable; if the folder can't be opened this step
    // is skipped.
    if (folder.get() >= 0) ::fsync(folder.get());
}

std::string ShellHooks::stamp(Clock::time_point date) {
    return timestamp(Clock::to_time_t(date), TimestampForm::localName);
}

fs::path ShellHooks::backUp(const fs::path& file, Clock::time_point now) const {
    try {
        makeFolders(backups_, 0700);
    } catch (const std::system_error& error) {
        throw ShellHookError::unwritable(backups_, error.code().message());
    }
    const std::string name = file.filename().string() + "." + stamp(now);
    fs::path copy = backups_ / name;
    // symlink_status makes a dangling link count as taken; a clash tries name-2, then name-3 and
    // so on.
    for (int suffix = 2; fs::exists(fs::symlink_status(copy)); ++suffix)
        copy = backups_ / (name + "-" + std::to_string(suffix));
    std::error_code error;
    // The source is followed through links; the default options fail instead of overwriting an
    // existing copy.
    fs::copy_file(file, copy, error);
    if (error) throw ShellHookError::unwritable(copy, error.message());
    return copy;
}

} // namespace mulvo
