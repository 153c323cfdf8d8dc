#include <array>
#include <string>

#include "base/Unicode.h"
#include "engine/Builtins.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constexpr std::string_view privateKeyKind = "Private key";

// A block without an end line runs to the end of the text.
constinit const LazyPattern pemPattern{
    R"(-----BEGIN[A-Z0-9 ]{0,20}PRIVATE KEY(?: BLOCK)?-----[\s\S]*?(?:-----END[A-Z0-9 ]{0,20}PRIVATE KEY(?: BLOCK)?-----|\z))"};

// The SSH2 form some clients write ("---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----").
constinit const LazyPattern ssh2Pattern{
    R"(---- BEGIN SSH2 (?:ENCRYPTED )?PRIVATE KEY ----[\s\S]*?(?:---- END SSH2 (?:ENCRYPTED )?PRIVATE KEY ----|\z))"};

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
// settled by its first letters.
bool bodyHolds(std::string_view block, std::size_t least) {
    std::string unescaped;
    unescaped.reserve(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\\' && i + 1 < block.size() && block[i + 1] == 'n') {
            unescaped.push_back('\n');
            ++i;
        } else {
            unescaped.push_back(block[i]);
        }
    }
    std::string body;
    std::string_view rest = unescaped;
    while (true) {
        const std::size_t feed = rest.find('\n');
        std::string_view line = rest.substr(0, feed);
        if (line.find(": ") == std::string_view::npos && !line.starts_with("---- ")) {
            // Begin and end lines, which one-line forms put around the body.
            for (std::size_t dashes = line.find("-----"); dashes != std::string_view::npos;
                 dashes = line.find("-----")) {
                const std::size_t close = line.find("-----", dashes + 5);
                body.append(line.substr(0, dashes));
                line.remove_prefix(close == std::string_view::npos ? line.size() : close + 5);
            }
            body.append(line);
        }
        if (feed == std::string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
    std::size_t count = 0;
    if (Unicode::isASCII(body)) {
        // A character a byte, CR LF aside, which is neither.
        for (const char c : body) {
            const auto byte = static_cast<unsigned char>(c);
            if ((isAsciiLetter(byte) || isAsciiDigit(byte)) && ++count >= least) return true;
        }
        return false;
    }
    for (std::string_view character : Unicode::graphemes(body))
        if (isLetterOrNumber(character)) ++count;
    return count >= least;
}

// Adds the first group of each match that took part (the whole match if none did).
void addMatches(const Pattern* pattern, std::string_view text, Found& found, std::string_view id,
                std::size_t minimumBody) {
    if (!pattern) return;
    pattern->forEachMatch(text, [&](const Pattern::Match& match) {
        std::optional<TextRange> chosen = match.groups[0];
        for (std::size_t group = 1; group < match.groups.size(); ++group) {
            if (match.groups[group]) {
                chosen = match.groups[group];
                break;
            }
        }
        if (!chosen) return true;
        const std::optional<TextRange> range = utf8Range(chosen->start, chosen->end, text);
        if (!range) return true;
        if (minimumBody > 0 && !bodyHolds(slice(text, *range), minimumBody)) return true;
        found.add(privateKeyKind, id, *range, 1);
        return true;
    });
}

} // namespace

void privateKeys(std::string_view text, const Lower& lower, Found& found) {
    if (lower.contains(TextMarker::privateKey)) {
        addMatches(pemPattern.get(), text, found, "mulvo.private-key", 40);
        if (contains(text, "---- BEGIN SSH2 ")) addMatches(ssh2Pattern.get(), text, found, "mulvo.private-key", 40);
    }
    if (lower.contains(TextMarker::jwk)) addMatches(jwkPattern.get(), text, found, "mulvo.jwk", 0);
    if (lower.contains(TextMarker::xmlKey)) addMatches(xmlKeyPattern.get(), text, found, "mulvo.xml-key", 0);
    if (lower.mayHoldAny(markerBits(std::array{TextMarker::secret, TextMarker::extendedKey, TextMarker::nostrKey})))
        addMatches(namedKeyPattern.get(), text, found, "mulvo.named-key", 0);
}

void puttyKeys(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.contains(TextMarker::puttyKey)) return;
    addMatches(puttyPattern.get(), text, found, "mulvo.putty-key", 0);
}

} // namespace mulvo::Builtins
