#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace mulvo {

// Rules bound a value by a look-ahead over a run of ASCII characters:
// `(?=(?-i)[C]{0,N}+(?![C]))` (the run is at most N long) or
// `(?=(?-i)[C]{0,N}+[D])` (a D within N + 1 characters). In a run that goes on
// (`secret=secret=...`, `pw:pw:...`) every keyword hit reads the same N
// characters again, so a text of such hits costs N reads a byte. Each such
// look-ahead gets a callout before it that fails it at once where the N + 1
// characters ahead all continue the run and none could end it: then the
// look-ahead fails too. Elsewhere the look-ahead runs as written, so the
// matches stay the same. A walk remembers the last run it measured, so the
// hits inside one run cost nothing more.
struct RunLookahead {
    static constexpr std::size_t most = 8; // per regex; further ones run as written

    // ASCII bytes that continue the run and cannot end it.
    std::array<bool, 128> pure{};
    std::size_t bound = 0; // N

    std::string text; // the look-ahead as written, which tells two apart

    // The regex with a callout numbered k + 1 before each look-ahead equal to
    // the k-th of `found`; look-aheads not yet in `found` are added to it, so a
    // regex and its rest without a leading run number theirs alike.
    struct Rewritten {
        std::string regex;
        std::vector<std::size_t> callouts; // offsets just after each callout
    };
    static Rewritten withCallouts(std::string_view regex, std::vector<RunLookahead>& found);
    // Whether the compiled regex has its callouts exactly there, none in a
    // class or a comment, where they would have changed it.
    static bool calloutsAt(const pcre2_real_code_8* code, const std::vector<std::size_t>& callouts);

    // The runs one walk over one subject has measured.
    class Memo {
    public:
        explicit Memo(const std::vector<RunLookahead>& checks) : checks_(checks) {}
        // Whether the look-ahead numbered `number` fails at `at` for certain.
        bool fails(std::uint32_t number, std::string_view subject, std::size_t at);

    private:
        struct Run {
            std::size_t start = static_cast<std::size_t>(-1);
            std::size_t end = 0; // the first byte at or after start off the run
        };
        const std::vector<RunLookahead>& checks_;
        std::array<Run, most> runs_{};
    };
};

} // namespace mulvo
