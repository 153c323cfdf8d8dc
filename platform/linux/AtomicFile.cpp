/*
 * Writes a file so that readers see either the old contents or all of the new ones. Writer fills a
 * temporary file in the target's folder and gives it the asked mode. Commit syncs and closes it,
 * then renames it over the target and syncs the folder. After a write fails, the failure sticks,
 * and a writer dropped without a commit removes its temporary file.
 */
#include "platform/linux/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileDescriptor.h"
#include "platform/linux/BoundedFile.h"

namespace mulvo::AtomicFile {

namespace {
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped and
        // retries on EINTR.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Syncing the folder makes the rename last; this step fails quietly.
    if (dir.get() >= 0) ::fsync(dir.get());
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : ".";
}
} // namespace

// mkstemp creates the file 0600, so nobody else can open it while it fills.
Writer::Writer(const std::filesystem::path& file, mode_t mode)
    : file_(file),
      temp_((folderOf(file) / ("." + file.filename().string() + ".XXXXXX")).string()),
      fd_(::mkostemp(temp_.data(), O_CLOEXEC)) {
    if (fd_.get() < 0) {
        // Cleared, so the destructor does not unlink the template path.
        temp_.clear();
        failed_ = true;
    } else if (::fchmod(fd_.get(), mode) != 0) {
        failed_ = true;
    }
}

Writer::~Writer() {
    fd_.close();
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool Writer::append(std::string_view data) {
    if (!failed_ && !writeAll(fd_.get(), data)) failed_ = true;
    return !failed_;
}

bool Writer::commit() {
    if (failed_) return false;
    const bool synced = ::fsync(fd_.get()) == 0;
    // The close is checked as well, since a write error can first show when the file is closed.
    if (!fd_.close() || !synced || ::rename(temp_.c_str(), file_.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    // The temporary name is now the target, so the destructor must not unlink it.
    temp_.clear();
    syncFolder(folderOf(file_));
    return true;
}

bool write(const std::filesystem::path& file, std::string_view data, mode_t mode) {
    Writer writer(file, mode);
    return writer.append(data) && writer.commit();
}

bool mayExist(const std::filesystem::path& file) {
    std::error_code error;
    // An error while checking counts as "may exist".
    return std::filesystem::exists(file, error) || error;
}

std::optional<std::string> read(const std::filesystem::path& file, std::size_t spare) {
    BoundedFile::Contents contents = BoundedFile::read(file, BoundedFile::noCap, spare);
    if (!contents) return std::nullopt;
    return std::move(contents.bytes);
}

} // namespace mulvo::AtomicFile
