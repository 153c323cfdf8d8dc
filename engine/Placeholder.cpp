#include "engine/Placeholder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Unicode.h"
#include "engine/KeywordAutomaton.h"
#include "engine/WordList.h"

namespace mulvo::Placeholder {
namespace {

const std::unordered_set<std::string_view>& words() {
    static const std::unordered_set<std::string_view> set{
        "password",     "passwd",        "secret",        "token",        "changeme",   "change_me", "change-me",
        "example",      "placeholder",   "redacted",      "dummy",        "sample",     "test",      "testing",
        "none",         "null",          "nil",           "undefined",    "true",       "false",     "string",
        "required",     "optional",      "todo",          "fixme",        "replace_me", "replaceme", "mypassword",
        "yourpassword", "your_password", "your-password", "secretkey",    "apikey",     "api_key",   "mysecret",
        "password123",  "admin",         "root",          "guest",        "default",    "hidden",    "masked",
        "empty",        "value",         "notasecret",    "not-a-secret", "foobar",     "letmein",   "qwerty",
        "123456",       "12345678",      "abcdef",        "abcdefgh",     "xxxxxx",     "******"};
    return set;
}

constexpr auto fragments =
    wordList("xxxx", "****", "\u2022\u2022\u2022\u2022", "....", "your", "example", "placeholder", "redacted", "insert",
             "replace", "changeme", "dummy", "<", ">", "{{", "}}", "${", "fake", "sample");

// Whether a lower-cased value holds one of the fragments: one walk, where a
// search per fragment would stop at every byte some fragment starts with.
bool holdsFragment(std::string_view lowered) {
    static const KeywordAutomaton automaton = [] {
        KeywordAutomaton::Words words;
        for (std::string_view fragment : fragments) words.emplace_back(fragment, 0);
        return KeywordAutomaton(words);
    }();
    thread_local std::vector<bool> held;
    held.assign(1, false);
    automaton.mark(lowered, held);
    return held[0];
}

// Published sample credentials of vendors' documentation that carry no marker
// such as EXAMPLE: the storage emulator's well-known account key, Stripe's
// documentation keys, GitHub's sample token. Base64 padding is left out.
// Compared one by one: a comparison of lengths settles nearly every one.
constexpr auto knownSamples = wordList(
    "Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw",
    "sk_test_4eC39HqLyjWDarjtT1zdp7dc", "pk_test_TYooMQauvdEDq54NiTphI7jx", "ghp_16C7e42F292c6912E7710c838347Ae178B4a");

// Starts of values that name where a secret comes from instead of holding it.
constexpr auto references = wordList("ENC[", "vault:", "op://", "env:", "file:", "process.env.", "import.meta.env.",
                                     "os.environ", "os.getenv", "System.getenv", "ENV[", "secrets.", "getenv(");

// A YAML tag alone, such as `!secret` or `!vault`: the value follows elsewhere.
bool isYamlTag(std::string_view value) {
    if (value.size() < 2 || value.front() != '!') return false;
    for (char c : value.substr(1))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    return true;
}

// The quotes and blanks taken off a value's ends, each one byte.
constexpr std::string_view trimmedBytes = "\"'` \t";

bool isTrimmedByte(char c) { return trimmedBytes.find(c) != std::string_view::npos; }

bool isTrimmed(std::string_view character) { return character.size() == 1 && isTrimmedByte(character.front()); }

// The value without the quotes and blanks around it, taken off by characters: a
// blank that a combining mark joins is no blank. In ASCII every byte is a
// character but CR LF, which is never taken off.
std::string_view withoutQuotesAndBlanks(std::string_view value) {
    if (Unicode::isASCII(value)) {
        const auto first = std::find_if_not(value.begin(), value.end(), isTrimmedByte);
        const auto last = std::find_if_not(value.rbegin(), std::make_reverse_iterator(first), isTrimmedByte);
        return {first, last.base()};
    }
    const std::vector<std::string_view> characters = Unicode::graphemes(value);
    const auto first = std::find_if_not(characters.begin(), characters.end(), isTrimmed);
    const auto last = std::find_if_not(characters.rbegin(), std::make_reverse_iterator(first), isTrimmed);
    if (first == last.base()) return {};
    const std::string_view back = *std::prev(last.base());
    return {first->data(), back.data() + back.size()};
}

std::size_t distinctCharacters(std::string_view text) {
    if (Unicode::isASCII(text)) {
        std::array<bool, 128> seen{};
        std::size_t count = 0;
        bool carriageReturn = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // CR LF is one character of its own.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                if (!carriageReturn) ++count;
                carriageReturn = true;
                ++i;
                continue;
            }
            auto& flag = seen[static_cast<unsigned char>(text[i])];
            if (!flag) ++count;
            flag = true;
        }
        return count;
    }
    const std::vector<std::string_view> characters = Unicode::graphemes(text);
    return std::set<std::string_view>(characters.begin(), characters.end()).size();
}

bool isConstantName(std::string_view text) {
    bool underscore = false;
    const auto constant = [&underscore](std::string_view character) {
        underscore = underscore || character == "_";
        return character == "_" || Unicode::isUppercase(character);
    };
    if (Unicode::isASCII(text)) {
        // A character a byte: CR LF is neither.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!constant(text.substr(i, 1))) return false;
        return underscore;
    }
    const std::vector<std::string_view> characters = Unicode::graphemes(text);
    return std::all_of(characters.begin(), characters.end(), constant) && underscore;
}

// %NAME%, @name and #anchor mark a reference; a random value may start with
// the same byte ("%Oc1Nt0cwFay3"): mixed letters and digits, no brackets, no path.
bool randomAfterMark(std::string_view value) {
    const std::string_view rest = value.substr(1);
    if (rest.size() < 8 || rest.find_first_of("(){}[]<>/$ ") != std::string_view::npos) return false;
    // %NAME%, @db.password@: a name between two marks; a password may start and end with one.
    if (rest.back() == value.front() && std::all_of(rest.begin(), rest.end() - 1, [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '-';
        }))
        return false;
    bool lower = false, upper = false, digit = false, symbol = false;
    for (char c : rest) {
        lower = lower || (c >= 'a' && c <= 'z');
        upper = upper || (c >= 'A' && c <= 'Z');
        digit = digit || (c >= '0' && c <= '9');
        symbol = symbol || std::string_view("!#%^&*+=?~@").find(c) != std::string_view::npos;
    }
    return digit && (lower || upper) && (symbol || (lower && upper));
}

} // namespace

bool matches(std::string_view value) {
    const std::string_view trimmed = withoutQuotesAndBlanks(value);
    if (trimmed.empty()) return true;

    // Not kept between calls: it may hold a key.
    const std::string lowered = Unicode::lower(trimmed);
    // Most values are longer than any word: their hash is not worth working out.
    static const std::size_t longestWord =
        std::max_element(words().begin(), words().end(), [](std::string_view a, std::string_view b) {
            return a.size() < b.size();
        })->size();
    if (lowered.size() <= longestWord && words().contains(lowered)) return true;
    if (std::string_view("$<{").find(trimmed.front()) != std::string_view::npos) return true;
    if (std::string_view("%@#").find(trimmed.front()) != std::string_view::npos && !randomAfterMark(trimmed))
        return true;
    std::string_view unpadded = trimmed;
    while (unpadded.ends_with('=')) unpadded.remove_suffix(1);
    if (isYamlTag(trimmed) || std::find(knownSamples.begin(), knownSamples.end(), unpadded) != knownSamples.end())
        return true;
    // The first byte rules out nearly every reference.
    for (std::string_view reference : references)
        if (trimmed.front() == reference.front() && trimmed.starts_with(reference)) return true;
    if (holdsFragment(lowered)) return true;
    if (distinctCharacters(lowered) < 3) return true;
    return isConstantName(trimmed);
}

} // namespace mulvo::Placeholder
