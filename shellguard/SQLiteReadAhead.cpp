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

// A method of the default VFS's file, called on its file object after ours;
// with `drop`, for one that may change what the file holds for this
// connection, the buffer is emptied first.
template <auto method, bool drop>
struct Forward;
template <typename Result, typename... Args, Result (*sqlite3_io_methods::*method)(sqlite3_file*, Args...), bool drop>
struct Forward<method, drop> {
    static Result call(sqlite3_file* handle, Args... args) {
        File* file = fileOf(handle);
        if constexpr (drop) file->held = 0;
        return (file->realMethods().*method)(file->real(), args...);
    }
};
template <auto method>
constexpr auto passed = &Forward<method, false>::call;
template <auto method>
constexpr auto dropping = &Forward<method, true>::call;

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
    using Methods = sqlite3_io_methods;
    file->methods = {std::min(real.iVersion, 2),
                     close,
                     readAhead,
                     dropping<&Methods::xWrite>,
                     dropping<&Methods::xTruncate>,
                     passed<&Methods::xSync>,
                     passed<&Methods::xFileSize>,
                     dropping<&Methods::xLock>,
                     dropping<&Methods::xUnlock>,
                     passed<&Methods::xCheckReservedLock>,
                     dropping<&Methods::xFileControl>,
                     passed<&Methods::xSectorSize>,
                     passed<&Methods::xDeviceCharacteristics>,
                     real.xShmMap != nullptr ? passed<&Methods::xShmMap> : nullptr,
                     dropping<&Methods::xShmLock>,
                     dropping<&Methods::xShmBarrier>,
                     dropping<&Methods::xShmUnmap>,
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
