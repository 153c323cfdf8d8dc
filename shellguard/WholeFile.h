#pragma once
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/linux/BoundedFile.h"

namespace mulvo::WholeFile {

// The largest history file read or rewritten: far above what a shell keeps,
// yet well within a desktop's memory.
inline constexpr std::size_t historyCap = std::size_t{256} << 20;
// The largest startup file, hook script or backup list read.
inline constexpr std::size_t textCap = std::size_t{4} << 20;

// A file that is no regular file (a FIFO, a device) or is above the cap.
// what() is a phrase to follow the file's name: "isn't a regular file".
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every byte of a regular file of at most `cap` bytes, links followed. The
// open never blocks and a file growing past the cap is refused, so nothing at
// the path can hold the reader or fill its memory. Throws std::system_error
// carrying the system's error, or Refused.
std::string read(const std::filesystem::path& file, std::size_t cap);
// The same bytes for a single pass over them (a scan): read into memory of
// their own with no zeroing first; never a mapping of the file itself, which
// faults when the file is cut short under it.
BoundedFile::Mapping readOnce(const std::filesystem::path& file, std::size_t cap);
// The same bytes handed over piece by piece, as BoundedFile::readInPieces.
void readInPieces(const std::filesystem::path& file, std::size_t cap, const BoundedFile::Take& take);

} // namespace mulvo::WholeFile
