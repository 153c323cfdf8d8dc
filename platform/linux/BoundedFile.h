#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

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

} // namespace mulvo::BoundedFile
