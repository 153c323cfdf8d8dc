#include "checker/CommandText.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

#include "base/Unicode.h"

namespace mulvo::checker {

std::string textFromArguments(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    if (!Unicode::isValidUTF8(text)) text = Unicode::repairUTF8(text);
    return text;
}

std::optional<std::string> textFromStandardInput() {
    std::string text;
    std::size_t used = 0;
    for (;;) {
        if (text.size() - used < 4096) text.resize(text.size() < 4096 ? 16384 : text.size() * 2);
        ssize_t got = ::read(STDIN_FILENO, text.data() + used, text.size() - used);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        used += static_cast<std::size_t>(got);
    }
    text.resize(used);
    // A hook pipes the shell's raw bytes: a key beside a stray byte still counts.
    if (!Unicode::isValidUTF8(text)) text = Unicode::repairUTF8(text);
    return text;
}

} // namespace mulvo::checker
