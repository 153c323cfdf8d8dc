#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>

// Lines a shell appends to a history file while it is being replaced.
namespace mulvo::AppendCarry {

// `file` has just been replaced by a rename; `old`, still open for reading, is
// the file that was there, of which the first `read` bytes were taken over.
// Whatever was appended to it beyond them goes on at the end of the new file,
// until nobody holds the old one open for writing, or `patience` ran out. A
// shell opens, appends and closes: one that opened before the rename writes
// to the old file, maybe after it. Gives the bytes carried over; throws
// std::system_error when the new file can't take them.
std::uint64_t carryOver(int old, std::uint64_t read, const std::filesystem::path& file,
                        std::chrono::milliseconds patience = std::chrono::seconds(2));

} // namespace mulvo::AppendCarry
