#include "checker/CommandText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unistd.h>
#include <utility>

#include "base/Unicode.h"
#include "engine/SecretScanner.h"

namespace mulvo::checker {

namespace {
// The shell hands over raw bytes: a key beside a stray byte still counts.
std::string repaired(std::string text) {
    if (!Unicode::isValidUTF8(text)) text = Unicode::repairUTF8(text);
    return text;
}
} // namespace

std::string textFromArguments(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return repaired(std::move(text));
}

std::optional<std::string> textFromEnvironment() {
    const char* line = std::getenv(lineVariable);
    if (line == nullptr) return std::nullopt;
    return repaired(line);
}

Source saidSource() {
    const char* said = std::getenv(sourceVariable);
    if (said == nullptr) return Source::unsaid;
    const std::string_view where = said;
    if (where == "env") return Source::environment;
    if (where == "stdin") return Source::standardInput;
    return Source::unsaid;
}

namespace {
// The scan looks at no more than its cap; a margin keeps the character that
// straddles the cap whole. Repairs only lengthen a text, so the scanned part of
// the repaired text always lies within what is kept.
constexpr std::size_t keptInputBytes = SecretScanner::maxScanBytes + 4096;

// Reads into `buffer` until it is full or the input ends; the count read, or none.
std::optional<std::size_t> readUpTo(char* buffer, std::size_t size) {
    std::size_t used = 0;
    while (used < size) {
        const ssize_t got = ::read(STDIN_FILENO, buffer + used, size - used);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        used += static_cast<std::size_t>(got);
    }
    return used;
}
} // namespace

std::optional<std::string> textFromStandardInput() {
    // Read in pieces: a command line is short, and a buffer of the whole cap
    // would fault in and zero its every page at each command.
    std::string text;
    std::array<char, 4096> piece{};
    for (;;) {
        const std::size_t wanted = std::min(piece.size(), keptInputBytes - text.size());
        const std::optional<std::size_t> got = readUpTo(piece.data(), wanted);
        if (!got) return std::nullopt;
        text.append(piece.data(), *got);
        if (*got < wanted || text.size() == keptInputBytes) break;
    }
    // The rest is read and dropped, so that the hook writing the line never
    // meets a closed pipe.
    if (text.size() == keptInputBytes) {
        std::array<char, 65536> rest{};
        for (std::optional<std::size_t> got; (got = readUpTo(rest.data(), rest.size())) && *got == rest.size();) {}
    }
    return repaired(std::move(text));
}

} // namespace mulvo::checker
