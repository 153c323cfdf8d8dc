#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mulvo::BoundedFile {

// Why a whole-file read gave nothing.
enum class Failure {
    missing,    // no such file (or a folder on the way is missing)
    notRegular, // a folder, FIFO, socket or device
    tooLarge,   // more bytes than the caller's cap
    unreadable, // open or read failed otherwise (permissions, I/O)
};

struct Contents {
    std::string bytes;
    std::optional<Failure> failure;
    int error = 0; // errno behind a missing or unreadable file

    explicit operator bool() const { return !failure; }
    // "is larger than 16777216 bytes", "can't open: Permission denied"...: a
    // phrase to follow the file's name in a message.
    std::string problem() const;
};

inline constexpr std::size_t mebibyte = std::size_t{1} << 20;
// No cap beyond what memory allows.
inline constexpr std::size_t noCap = std::size_t{1} << 62;

// Reads the whole of a regular file of at most `cap` bytes; at least `spare`
// bytes of capacity follow the contents (a parser's padding, say). The open
// never blocks (a FIFO or device at the path is refused at once, not waited
// on), the descriptor is not inherited, and a file that grows past the cap
// while being read is refused, so nothing at the path can hold the reader or
// fill its memory.
Contents read(const std::filesystem::path& file, std::size_t cap, std::size_t spare = 0);

// A regular file of at most `cap` bytes mapped read-only, shared with the page
// cache: a large file read once costs no fresh memory and no copy. Opened as
// read() opens. The file must not shrink in place while mapped (reading past
// its new end faults); files replaced by rename, as rule files are, keep the
// mapped bytes intact.
class Mapping {
public:
    Mapping() = default;
    ~Mapping();
    Mapping(Mapping&& other) noexcept;
    Mapping& operator=(Mapping&& other) noexcept;

    explicit operator bool() const { return !failure; }
    // Page-aligned, or empty.
    std::string_view bytes() const { return {static_cast<const char*>(address_), size_}; }
    std::optional<Failure> failure;
    int error = 0;
    std::string problem() const;

private:
    friend Mapping map(const std::filesystem::path& file, std::size_t cap);
    friend Mapping copy(const std::filesystem::path& file, std::size_t cap);
    friend Contents readInPieces(const std::filesystem::path& file, std::size_t cap, std::size_t piece,
                                 const std::function<std::size_t(std::string_view bytes, bool last)>& take);

    // Reads a regular file of at most `cap` bytes from start to end through one
    // buffer of about `piece` bytes, reused, so that a single pass over a large
    // file touches little memory. `take` is handed the bytes read and not yet
    // taken and answers how many it takes from their front; when it takes none,
    // the buffer grows. `last` is true once the file has ended: it must then take
    // them all. Opened and refused as read() is; what `take` throws passes through.
    using Take = std::function<std::size_t(std::string_view bytes, bool last)>;
    Contents readInPieces(const std::filesystem::path& file, std::size_t cap, std::size_t piece, const Take& take);
    void release();
    void* address_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0; // the length to unmap, at least size_
};

Mapping map(const std::filesystem::path& file, std::size_t cap);

// The bytes of a regular file of at most `cap` bytes, as read() gives them,
// in private memory of their own: nothing is zeroed first and large reads
// take huge pages where the system offers them. Unlike map(), a file that
// shrinks or changes meanwhile only reads short or mixed, never faults; the
// copy costs the file's size in memory.
Mapping copy(const std::filesystem::path& file, std::size_t cap);

// Reads a regular file of at most `cap` bytes from start to end through one
// buffer of about `piece` bytes, reused, so that a single pass over a large
// file touches little memory. `take` is handed the bytes read and not yet
// taken and answers how many it takes from their front; when it takes none,
// the buffer grows. `last` is true once the file has ended: it must then take
// them all. Opened and refused as read() is; what `take` throws passes through.
using Take = std::function<std::size_t(std::string_view bytes, bool last)>;
Contents readInPieces(const std::filesystem::path& file, std::size_t cap, std::size_t piece, const Take& take);

// Reads a regular file of at most `cap` bytes from start to end into the
// caller's `buffer` (not empty), over and over, handing each piece to `take`
// as it comes: a pass that touches no memory but the buffer, which may lie on
// the caller's stack. Opened and refused as read() is; the pieces handed over
// before a refusal (a file that grew past the cap) count for nothing.
Contents readThrough(const std::filesystem::path& file, std::size_t cap, std::span<char> buffer,
                     const std::function<void(std::string_view bytes)>& take);

} // namespace mulvo::BoundedFile
