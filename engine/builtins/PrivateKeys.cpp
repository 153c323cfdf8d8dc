#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/Unicode.h"
#include "engine/Builtins.h"
#include "engine/ByteRuns.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constexpr std::string_view privateKeyKind = "Private key";

// A block runs from its begin line to the first end line after it; one
// without an end line runs to the end of the text.
constinit const LazyPattern pemBegin{R"(-----BEGIN[A-Z0-9 ]{0,20}PRIVATE KEY(?: BLOCK)?-----)"};
constinit const LazyPattern pemEnd{R"(-----END[A-Z0-9 ]{0,20}PRIVATE KEY(?: BLOCK)?-----)"};

// The SSH2 form some clients write ("---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----").
constinit const LazyPattern ssh2Begin{R"(---- BEGIN SSH2 (?:ENCRYPTED )?PRIVATE KEY ----)"};
constinit const LazyPattern ssh2End{R"(---- END SSH2 (?:ENCRYPTED )?PRIVATE KEY ----)"};

// Lines may end in CR LF: files saved on other systems are keys all the same.
// The private lines are the finding: the header's names may be findings of their own.
constinit const LazyPattern puttyPattern{
    R"(PuTTY-User-Key-File-[0-9]+:[^\r\n]*\r?\n[\s\S]*?Private-Lines:[ \t]*[0-9]+[ \t]*\r?\n([A-Za-z0-9+/=]{4,}(?:\r?\n[A-Za-z0-9+/=]{4,}(?=[\r\n]|\z))*))"};

// A JSON Web Key's private exponent ("d") or symmetric key ("k").
constinit const LazyPattern jwkPattern{R"re("[dk]"\s*:\s*"([A-Za-z0-9_-]{32,})")re"};
// An RSA key in the XML form of .NET: its private exponent.
constinit const LazyPattern xmlKeyPattern{R"(<D>\s*([A-Za-z0-9+/=\s]{40,}?)\s*</D>)"};

// Keys with a name of their own: age identities, minisign and signify secret
// keys, BIP 32 extended private keys and Nostr secret keys.
constinit const LazyPattern namedKeyPattern{
    R"((?<![A-Za-z0-9])(AGE-SECRET-KEY-1[QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L]{58}|[xtyzuv]prv[1-9A-HJ-NP-Za-km-z]{100,112}|nsec1[qpzry9x8gf2tvdw0s3jn54khce6mua7l]{58})(?![A-Za-z0-9])|untrusted comment: [^\r\n]*secret key[^\r\n]*\r?\n([A-Za-z0-9+/=]{40,}))"};

// Whether a block's body holds at least `least` letters and digits: begin/end
// lines and header lines ("Proc-Type: ...") do not count; escaped "\n"
// sequences break lines. A block that runs to the end of a long text is
// settled by its first letters: the lines are read one at a time, and past
// `least` ASCII ones the first `least` are characters of their own, whatever
// follows them.
bool bodyHolds(std::string_view block, std::size_t least) {
    std::string body;
    std::size_t count = 0;
    bool ascii = true;
    const auto append = [&](std::string_view piece) {
        body.append(piece);
        for (const char c : piece) {
            const auto byte = static_cast<unsigned char>(c);
            ascii = ascii && byte < 0x80;
            count += static_cast<std::size_t>(isAsciiLetter(byte) || isAsciiDigit(byte));
        }
    };
    // The next line feed and escaped line feed, each searched for again only once passed.
    const auto next = [&](auto needle, std::size_t from) { return std::min(block.find(needle, from), block.size()); };
    std::size_t feed = next('\n', 0), escape = next("\\n", 0);
    for (std::size_t from = 0;;) {
        if (feed < from) feed = next('\n', from);
        if (escape < from) escape = next("\\n", from);
        const std::size_t stop = std::min(feed, escape);
        std::string_view line = block.substr(from, stop - from);
        if (line.find(": ") == std::string_view::npos && !line.starts_with("---- ")) {
            // Begin and end lines, which one-line forms put around the body.
            for (std::size_t dashes = line.find("-----"); dashes != std::string_view::npos;
                 dashes = line.find("-----")) {
                const std::size_t close = line.find("-----", dashes + 5);
                append(line.substr(0, dashes));
                line.remove_prefix(close == std::string_view::npos ? line.size() : close + 5);
            }
            append(line);
            if (ascii && count > least) return true;
        }
        if (stop == block.size()) break;
        from = stop + (stop == feed ? 1 : 2);
    }
    if (ascii) return count >= least;
    count = 0;
    for (std::string_view character : Unicode::graphemes(body))
        if (isLetterOrNumber(character)) ++count;
    return count >= least;
}

// Adds the first group of a match that took part (the whole match if none did).
void addMatch(const Pattern::Match& match, std::string_view text, Found& found, std::string_view id) {
    std::optional<TextRange> chosen = match.groups[0];
    for (std::size_t group = 1; group < match.groups.size(); ++group) {
        if (match.groups[group]) {
            chosen = match.groups[group];
            break;
        }
    }
    if (!chosen) return;
    const std::optional<TextRange> range = utf8Range(chosen->start, chosen->end, text);
    if (!range) return;
    found.add(privateKeyKind, id, *range, 1);
}

void addMatches(const Pattern* pattern, std::string_view text, Found& found, std::string_view id) {
    if (!pattern) return;
    pattern->forEachMatch(text, [&](const Pattern::Match& match) {
        addMatch(match, text, found, id);
        return true;
    });
}

// The named keys, searched for only where one of their literals starts a
// match: their pattern has no first byte, and a long text that says "secret"
// or "prv" in any case would have it tried at every byte.
void addNamedKeys(std::string_view text, const Lower& lower, Found& found) {
    const Pattern* pattern = namedKeyPattern.get();
    if (!pattern) return;
    // Each literal, how many bytes before it its match starts, and the marker
    // any text holding it holds: a literal whose marker is absent is not searched for.
    struct Literal {
        std::string_view text;
        std::size_t before;
        TextMarker marker;
    };
    static constexpr std::array<Literal, 4> literals{{{"AGE-SECRET-KEY-1", 0, TextMarker::ageKey},
                                                      {"prv", 1, TextMarker::extendedKey},
                                                      {"nsec1", 0, TextMarker::nostrKey},
                                                      {"untrusted comment: ", 0, TextMarker::untrustedComment}}};
    std::vector<TextRange> starts;
    for (const auto& [literal, before, marker] : literals) {
        if (!lower.mayHoldAny(markerBits(std::array{marker}))) continue;
        for (std::size_t hit = findLiteral(text, literal, 0); hit != std::string_view::npos;
             hit = findLiteral(text, literal, hit + 1))
            if (hit >= before) starts.push_back({hit - before, hit - before + 1});
    }
    if (starts.empty()) return;
    std::sort(starts.begin(), starts.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
    pattern->forEachMatchStartingIn(text, 0, starts, [&](const Pattern::Match& match) {
        addMatch(match, text, found, "mulvo.named-key");
        return true;
    });
}

// Each block, as `BEGIN[\s\S]*?(?:END|\z)` would match it, but with the end
// line searched for once per block: the lazy form tries it at every byte of
// a block that never ends, and a text may repeat its begin line throughout.
void addBlocks(const Pattern* begin, const Pattern* end, std::string_view text, Found& found) {
    if (!begin || !end) return;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::optional<Pattern::Match> head = begin->firstMatch(text, from, text.size());
        if (!head) return;
        const std::optional<Pattern::Match> tail = end->firstMatch(text, head->groups[0]->end, text.size());
        const TextRange block{head->groups[0]->start, tail ? tail->groups[0]->end : text.size()};
        from = block.end;
        const std::optional<TextRange> range = utf8Range(block.start, block.end, text);
        if (range && bodyHolds(slice(text, *range), 40)) found.add(privateKeyKind, "mulvo.private-key", *range, 1);
    }
}

} // namespace

void privateKeys(std::string_view text, const Lower& lower, Found& found) {
    if (lower.contains(TextMarker::privateKey)) {
        addBlocks(pemBegin.get(), pemEnd.get(), text, found);
        if (lower.contains(TextMarker::ssh2Begin)) addBlocks(ssh2Begin.get(), ssh2End.get(), text, found);
    }
    if (lower.contains(TextMarker::jwk)) addMatches(jwkPattern.get(), text, found, "mulvo.jwk");
    if (lower.contains(TextMarker::xmlKey)) addMatches(xmlKeyPattern.get(), text, found, "mulvo.xml-key");
    if (lower.mayHoldAny(markerBits(std::array{TextMarker::ageKey, TextMarker::extendedKey, TextMarker::nostrKey,
                                               TextMarker::untrustedComment})))
        addNamedKeys(text, lower, found);
}

void puttyKeys(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.contains(TextMarker::puttyKey)) return;
    addMatches(puttyPattern.get(), text, found, "mulvo.putty-key");
}

} // namespace mulvo::Builtins
