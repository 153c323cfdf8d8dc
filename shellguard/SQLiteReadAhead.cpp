#include "shellguard/SQLiteReadAhead.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace mulvo::SQLiteReadAhead {

namespace {

constexpr int window = 128 * 1024;

// SQLite's file object for a database read ahead: the default VFS's own file
// object follows it in the memory SQLite gives (szOsFile covers both).
struct File {
    sqlite3_file base; // first: SQLite sees a File as this
    sqlite3_io_methods methods;
    char* buffer;
    sqlite3_int64 start; // the file offset of buffer[0]
    int held;            // bytes of the file in the buffer; 0 for none

    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    const sqlite3_io_methods& realMethods() { return *real()->pMethods; }
};

sqlite3_vfs* defaultVfs = nullptr;

File* fileOf(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

int readAhead(sqlite3_file* handle, void* out, int amount, sqlite3_int64 offset) {
    File* file = fileOf(handle);
    if (file->held > 0 && offset >= file->start && offset + amount <= file->start + file->held) {
        std::memcpy(out, file->buffer + (offset - file->start), static_cast<std::size_t>(amount));
        return SQLITE_OK;
    }
    file->held = 0;
    sqlite3_int64 size = 0;
    // Near the end, or for a large read, as asked: the default VFS's reply to
    // a short read (zeros and SQLITE_IOERR_SHORT_READ) stays as it is.
    if (amount > window / 2 || file->realMethods().xFileSize(file->real(), &size) != SQLITE_OK ||
        size - offset < window)
        return file->realMethods().xRead(file->real(), out, amount, offset);
    if (file->realMethods().xRead(file->real(), file->buffer, window, offset) != SQLITE_OK)
        return file->realMethods().xRead(file->real(), out, amount, offset);
    file->start = offset;
    file->held = window;
    std::memcpy(out, file->buffer, static_cast<std::size_t>(amount));
    return SQLITE_OK;
}

int close(sqlite3_file* handle) {
    File* file = fileOf(handle);
    sqlite3_free(file->buffer);
    return file->realMethods().xClose(file->real());
}

// The rest goes to the default VFS; those that may change what the file
// holds for this connection empty the buffer first.
int lock(sqlite3_file* handle, int level) {
    fileOf(handle)->held = 0;
    return fileOf(handle)->realMethods().xLock(fileOf(handle)->real(), level);
}
int unlock(sqlite3_file* handle, int level) {
    fileOf(handle)->held = 0;
    return fileOf(handle)->realMethods().xUnlock(fileOf(handle)->real(), level);
}
int shmLock(sqlite3_file* handle, int offset, int n, int flags) {
    fileOf(handle)->held = 0;
    return fileOf(handle)->realMethods().xShmLock(fileOf(handle)->real(), offset, n, flags);
}
void shmBarrier(sqlite3_file* handle) {
    fileOf(handle)->held = 0;
    fileOf(handle)->realMethods().xShmBarrier(fileOf(handle)->real());
}
int write(sqlite3_file* handle, const void* data, int amount, sqlite3_int64 offset) {
    fileOf(handle)->held = 0;
    return fileOf(handle)->realMethods().xWrite(fileOf(handle)->real(), data, amount, offset);
}
int truncate(sqlite3_file* handle, sqlite3_int64 size) {
    fileOf(handle)->held = 0;
    return fileOf(handle)->realMethods().xTruncate(fileOf(handle)->real(), size);
}
int sync(sqlite3_file* handle, int flags) { return fileOf(handle)->realMethods().xSync(fileOf(handle)->real(), flags); }
int fileSize(sqlite3_file* handle, sqlite3_int64* size) {
    return fileOf(handle)->realMethods().xFileSize(fileOf(handle)->real(), size);
}
int checkReservedLock(sqlite3_file* handle, int* reserved) {
    return fileOf(handle)->realMethods().xCheckReservedLock(fileOf(handle)->real(), reserved);
}
int fileControl(sqlite3_file* handle, int op, void* argument) {
    fileOf(handle)->held = 0;
    return fileOf(handle)->realMethods().xFileControl(fileOf(handle)->real(), op, argument);
}
int sectorSize(sqlite3_file* handle) { return fileOf(handle)->realMethods().xSectorSize(fileOf(handle)->real()); }
int deviceCharacteristics(sqlite3_file* handle) {
    return fileOf(handle)->realMethods().xDeviceCharacteristics(fileOf(handle)->real());
}
int shmMap(sqlite3_file* handle, int region, int size, int extend, void volatile** address) {
    return fileOf(handle)->realMethods().xShmMap(fileOf(handle)->real(), region, size, extend, address);
}
int shmUnmap(sqlite3_file* handle, int deleteFlag) {
    fileOf(handle)->held = 0;
    return fileOf(handle)->realMethods().xShmUnmap(fileOf(handle)->real(), deleteFlag);
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* handle, int flags, int* outFlags) {
    constexpr int readOnlyDatabase = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY;
    if ((flags & readOnlyDatabase) != readOnlyDatabase)
        return defaultVfs->xOpen(defaultVfs, name, handle, flags, outFlags);
    File* file = fileOf(handle);
    std::memset(file, 0, sizeof *file);
    const int result = defaultVfs->xOpen(defaultVfs, name, file->real(), flags, outFlags);
    if (result != SQLITE_OK) return result; // pMethods stays null: SQLite won't close it
    file->buffer = static_cast<char*>(sqlite3_malloc(window));
    if (file->buffer == nullptr) {
        file->realMethods().xClose(file->real());
        return SQLITE_NOMEM;
    }
    const sqlite3_io_methods& real = file->realMethods();
    // Version 2 at most: without xFetch SQLite never maps the file.
    file->methods = {std::min(real.iVersion, 2),
                     close,
                     readAhead,
                     write,
                     truncate,
                     sync,
                     fileSize,
                     lock,
                     unlock,
                     checkReservedLock,
                     fileControl,
                     sectorSize,
                     deviceCharacteristics,
                     real.xShmMap != nullptr ? shmMap : nullptr,
                     shmLock,
                     shmBarrier,
                     shmUnmap,
                     nullptr,
                     nullptr};
    file->base.pMethods = &file->methods;
    return SQLITE_OK;
}

sqlite3_vfs* registered() {
    defaultVfs = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs = *defaultVfs;
    vfs.zName = "mulvo-read-ahead";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + defaultVfs->szOsFile;
    vfs.xOpen = open;
    vfs.pNext = nullptr;
    sqlite3_vfs_register(&vfs, 0);
    return &vfs;
}

} // namespace

const char* name() {
    static const sqlite3_vfs* const vfs = registered();
    return vfs->zName;
}

} // namespace mulvo::SQLiteReadAhead
