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

// Lines may end in CR LF: files saved on other systems are keys all the same.
constinit const LazyPattern puttyPattern{
    R"(PuTTY-User-Key-File-[0-9]+:[^\r\n]*\r?\n[\s\S]*?Private-Lines:\s*[0-9]+\s*\n([A-Za-z0-9+/=\s]{40,}))"};

// Letters and digits of a block's body: begin/end lines and header lines
// ("Proc-Type: ...") do not count; escaped "\n" sequences break lines.
std::size_t bodyCharacters(std::string_view block) {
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
        const std::string_view line = rest.substr(0, feed);
        if (!line.starts_with("-----") && line.find(": ") == std::string_view::npos) body.append(line);
        if (feed == std::string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
    std::size_t count = 0;
    for (std::string_view character : Unicode::graphemes(body))
        if (isLetterOrNumber(character)) ++count;
    return count;
}

void addWholeMatches(const Pattern* pattern, std::string_view text, Found& found, std::string_view id,
                     std::size_t minimumBody) {
    if (!pattern) return;
    pattern->forEachMatch(text, [&](const Pattern::Match& match) {
        const std::optional<TextRange>& whole = match.groups[0];
        if (!whole) return true;
        const std::optional<TextRange> range = utf8Range(whole->start, whole->end, text);
        if (!range) return true;
        if (minimumBody > 0 && bodyCharacters(slice(text, *range)) < minimumBody) return true;
        found.add(privateKeyKind, id, *range, 1);
        return true;
    });
}

} // namespace

void privateKeys(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.contains(TextMarker::privateKey)) return;
    addWholeMatches(pemPattern.get(), text, found, "mulvo.private-key", 40);
}

void puttyKeys(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.contains(TextMarker::puttyKey)) return;
    addWholeMatches(puttyPattern.get(), text, found, "mulvo.putty-key", 0);
}

} // namespace mulvo::Builtins
