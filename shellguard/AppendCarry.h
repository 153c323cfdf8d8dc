#pragma once
#include <chrono>
#include <cstdint>

// Lines a shell appends to a history file while it is being replaced.
namespace mulvo::AppendCarry {

struct Carried {
    std::uint64_t bytes = 0;   // appended to the new file
    std::uint64_t lines = 0;   // line feeds among them
    bool stillWritten = false; // a writer still held the old file when patience ran out
};

// The file has just been replaced by a rename; `old`, still open for reading,
// is the file that was there, of which the first `read` bytes were taken over,
// and `into` the new file, open for appending. Whatever was appended to the old
// file beyond them goes on at the end of the new one, until nobody holds the
// old one open for writing, or `patience` ran out. A shell opens, appends and
// closes: one that opened before the rename writes to the old file, maybe
// after it. Throws std::system_error when the new file can't take them.
Carried carryOver(int old, std::uint64_t read, int into, std::chrono::milliseconds patience = std::chrono::seconds(2));

} // namespace mulvo::AppendCarry
