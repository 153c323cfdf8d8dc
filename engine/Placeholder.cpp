#include "engine/Placeholder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cctype>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Unicode.h"
#include "engine/ByteRuns.h"
#include "engine/KeywordAutomaton.h"
#include "engine/WordList.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mulvo::Placeholder {
namespace {

constexpr auto listedWords =
    wordList("password", "passwd", "secret", "token", "changeme", "change_me", "change-me", "example", "placeholder",
             "redacted", "dummy", "sample", "test", "testing", "none", "null", "nil", "undefined", "true", "false",
             "string", "required", "optional", "todo", "fixme", "replace_me", "replaceme", "mypassword", "yourpassword",
             "your_password", "your-password", "secretkey", "apikey", "api_key", "mysecret", "password123", "admin",
             "root", "guest", "default", "hidden", "masked", "empty", "value", "notasecret", "not-a-secret", "foobar",
             "letmein", "qwerty", "123456", "12345678", "abcdef", "abcdefgh", "xxxxxx", "******");

// Most values are longer than any word: their hash is not worth working out.
constexpr std::size_t longestWord = [] {
    std::size_t longest = 0;
    for (std::string_view word : listedWords) longest = std::max(longest, word.size());
    return longest;
}();

bool isListedWord(std::string_view lowered) {
    static const std::unordered_set<std::string_view> set(listedWords.begin(), listedWords.end());
    return lowered.size() <= longestWord && set.contains(lowered);
}

// For each length, the first bytes of the listed words that long, in either
// case of ASCII letters: most values of a word's length start like none.
constexpr auto listedStarts = [] {
    std::array<std::array<std::uint64_t, 4>, longestWord + 1> starts{};
    const auto set = [&starts](std::size_t length, unsigned char c) {
        starts[length][c / 64] |= std::uint64_t{1} << (c % 64);
    };
    for (std::string_view word : listedWords) {
        const auto first = static_cast<unsigned char>(word[0]);
        set(word.size(), first);
        if (first >= 'a' && first <= 'z') set(word.size(), static_cast<unsigned char>(first - 0x20));
    }
    return starts;
}();

bool mayBeListed(std::string_view bytes) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    return bytes.size() <= longestWord && (listedStarts[bytes.size()][first / 64] >> (first % 64) & 1) != 0;
}

constexpr auto fragments =
    wordList("xxxx", "****", "\u2022\u2022\u2022\u2022", "....", "your", "example", "placeholder", "redacted", "insert",
             "replace", "changeme", "dummy", "<", ">", "{{", "}}", "${", "fake", "sample");

constexpr std::size_t longestFragment = [] {
    std::size_t longest = 0;
    for (std::string_view fragment : fragments) longest = std::max(longest, fragment.size());
    return longest;
}();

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

// The pairs of lower-cased ASCII bytes a fragment may start with: its first
// two, or any pair beside a fragment of one byte. An ASCII value none of whose
// pairs is here holds no fragment, which one pass over its bytes tells.
constexpr std::array<std::uint64_t, 128 * 128 / 64> fragmentPairs = [] {
    std::array<std::uint64_t, 128 * 128 / 64> pairs{};
    const auto set = [&pairs](std::size_t first, std::size_t second) {
        const std::size_t pair = first * 128 + second;
        pairs[pair / 64] |= std::uint64_t{1} << (pair % 64);
    };
    for (std::string_view fragment : fragments) {
        const auto first = static_cast<unsigned char>(fragment[0]);
        if (first >= 0x80) continue; // no ASCII value holds it
        if (fragment.size() > 1) {
            set(first, static_cast<unsigned char>(fragment[1]));
            continue;
        }
        for (std::size_t other = 0; other < 128; ++other) {
            set(first, other);
            set(other, first);
        }
    }
    return pairs;
}();

// Published sample credentials of vendors' documentation that carry no marker
// such as EXAMPLE: the storage emulator's well-known account key, Stripe's
// documentation keys, GitHub's sample token. Base64 padding is left out.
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

// As a table: a search of the string called memchr for each byte.
constexpr std::array<bool, 256> trimmedByteTable = byteTable(trimmedBytes);

bool isTrimmedByte(char c) { return trimmedByteTable[static_cast<unsigned char>(c)]; }

bool isTrimmed(std::string_view character) { return character.size() == 1 && isTrimmedByte(character.front()); }

// The value without the quotes and blanks around it, taken off by characters: a
// blank that a combining mark joins is no blank. In ASCII every byte is a
// character but CR LF, which is never taken off.
std::string_view withoutQuotesAndBlanksAscii(std::string_view value) {
    // Most values have nothing to take off.
    if (!value.empty() && !isTrimmedByte(value.front()) && !isTrimmedByte(value.back())) return value;
    const auto first = std::find_if_not(value.begin(), value.end(), isTrimmedByte);
    const auto last = std::find_if_not(value.rbegin(), std::make_reverse_iterator(first), isTrimmedByte);
    return {first, last.base()};
}

std::string_view withoutQuotesAndBlanks(std::string_view value) {
    if (Unicode::isASCII(value)) return withoutQuotesAndBlanksAscii(value);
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

bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

// What a value's first byte may start: a template, a mark before a name
// ("%NAME%"), a YAML tag, a published sample, and which references. Most
// values start with none of them.
enum Start : std::uint32_t { startsTemplate = 1, startsMark = 2, startsTag = 4, startsSample = 8 };
constexpr unsigned firstReference = 4; // the bit of the first reference: one bit a reference after it
static_assert(references.size() + firstReference <= 32);
constexpr std::array<std::uint32_t, 256> starts = [] {
    std::array<std::uint32_t, 256> table{};
    const auto mark = [&table](std::string_view bytes, std::uint32_t start) {
        for (const char c : bytes) table[static_cast<unsigned char>(c)] |= start;
    };
    mark("$<{", startsTemplate);
    mark("%@#", startsMark);
    mark("!", startsTag);
    for (std::string_view sample : knownSamples) mark(sample.substr(0, 1), startsSample);
    for (std::size_t i = 0; i < references.size(); ++i)
        mark(references[i].substr(0, 1), std::uint32_t{1} << (firstReference + i));
    return table;
}();

// What a value's first bytes and the value as a whole tell: a template, a
// mark before a name, a YAML tag, a published sample or a reference.
bool dummyByItsStart(std::string_view trimmed) {
    const std::uint32_t start = starts[static_cast<unsigned char>(trimmed.front())];
    if (start == 0) return false;
    if ((start & startsTemplate) != 0 || ((start & startsMark) != 0 && !randomAfterMark(trimmed))) return true;
    if ((start & startsTag) != 0 && isYamlTag(trimmed)) return true;
    if ((start & startsSample) != 0) {
        std::string_view unpadded = trimmed;
        while (unpadded.ends_with('=')) unpadded.remove_suffix(1);
        if (knownSamples.mayHoldLength(unpadded.size()) &&
            std::find(knownSamples.begin(), knownSamples.end(), unpadded) != knownSamples.end())
            return true;
    }
    for (std::uint32_t left = start >> firstReference; left != 0; left &= left - 1)
        if (trimmed.starts_with(references[static_cast<std::size_t>(std::countr_zero(left))])) return true;
    return false;
}

// dummyByItsStart, its first test inline: most values start with no such byte.
bool mayStartDummy(std::string_view trimmed) {
    return starts[static_cast<unsigned char>(trimmed.front())] != 0 && dummyByItsStart(trimmed);
}

// Whether an ASCII value without a CR is a constant's name, each byte a
// character: most values show they are not at their first lower-case letter or digit.
bool isConstantNameAscii(std::string_view text) {
    bool underscore = false;
    for (const char c : text) {
        if (c == '_')
            underscore = true;
        else if (!isAsciiUpper(c))
            return false;
    }
    return underscore;
}

// Whether an ASCII value without a CR has fewer than three distinct bytes, case aside.
bool fewerThanThreeBytesAscii(std::string_view text) {
    const auto lower = [](char c) { return isAsciiUpper(c) ? static_cast<char>(c + 0x20) : c; };
    const char first = lower(text[0]);
    std::size_t i = 1;
    while (i < text.size() && lower(text[i]) == first) ++i;
    if (i == text.size()) return true;
    const char second = lower(text[i]);
    for (; i < text.size(); ++i)
        if (lower(text[i]) != first && lower(text[i]) != second) return false;
    return true;
}

// Each byte lower-cased, and the bytes that are no character of their own
// (beyond ASCII, or a CR, which may start CR LF) as `notCharacter`.
constexpr unsigned notCharacter = 0x80;
constexpr std::array<std::uint8_t, 256> loweredBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t c = 0; c < 256; ++c)
        table[c] = static_cast<std::uint8_t>(c >= 0x80 || c == '\r' ? notCharacter
                                             : c >= 'A' && c <= 'Z' ? c + 0x20
                                                                    : c);
    return table;
}();

// One pass over a value's bytes after trimming: whether each is a character
// of its own, and whether a pair of them, lower-cased, may start a fragment.
struct BytePass {
    bool bytesAreCharacters = true;
    bool mayHoldFragment = false;
};

// What readBytes learns of a value's first bytes, sixteen at a time while a
// byte follows them, where it can: its answers for them, the fragments' a
// little more often yes.
struct Chunks {
    std::size_t end = 0;
    bool notCharacters = false, mayHoldFragment = false;
};

#if defined(__SSE2__)
// The first two bytes of each ASCII fragment of two or more, and the fragments of one.
constexpr std::size_t asciiFragments = [] {
    std::size_t count = 0;
    for (std::string_view fragment : fragments) count += static_cast<unsigned char>(fragment[0]) < 0x80;
    return count;
}();
constexpr auto fragmentHeads = [] {
    std::array<std::array<char, 2>, asciiFragments> heads{};
    std::size_t at = 0;
    for (std::string_view fragment : fragments)
        if (static_cast<unsigned char>(fragment[0]) < 0x80)
            heads[at++] = {fragment[0], fragment.size() > 1 ? fragment[1] : '\0'};
    return heads;
}();

// Where in sixteen bytes the fragment `Index` may start, given the bytes after them.
template <std::size_t Index>
__m128i headsOf(__m128i folded, __m128i next) {
    constexpr std::array<char, 2> head = fragmentHeads[Index];
    const __m128i first = _mm_cmpeq_epi8(folded, _mm_set1_epi8(head[0]));
    if constexpr (head[1] == '\0') return first;
    return _mm_and_si128(first, _mm_cmpeq_epi8(next, _mm_set1_epi8(head[1])));
}

template <std::size_t... Index>
__m128i fragmentHeadsIn(__m128i folded, __m128i next, std::index_sequence<Index...>) {
    __m128i heads = _mm_setzero_si128();
    ((heads = _mm_or_si128(heads, headsOf<Index>(folded, next))), ...);
    return heads;
}

// Or'ed with 0x20 a letter is its lower case, and a few other bytes fold onto
// a fragment's byte, which only sends the value to the exact test.
Chunks readChunks(std::string_view bytes) {
    const __m128i fold = _mm_set1_epi8(0x20);
    __m128i heads = _mm_setzero_si128(), odd = _mm_setzero_si128();
    // Sixteen bytes, each with the byte after it.
    const auto read = [&](__m128i raw, __m128i next) {
        // A CR, or the top bit: a byte beyond ASCII.
        odd = _mm_or_si128(odd, _mm_or_si128(raw, _mm_cmpeq_epi8(raw, _mm_set1_epi8('\r'))));
        heads = _mm_or_si128(heads, fragmentHeadsIn(_mm_or_si128(raw, fold), _mm_or_si128(next, fold),
                                                    std::make_index_sequence<asciiFragments>()));
    };
    std::size_t at = 0;
    if (bytes.size() > 8 && bytes.size() < 16) {
        // Its first eight bytes and its last eight, which overlap them: the
        // last has no byte after it, and a zero takes its place (see below).
        const auto eight = [&](std::size_t from) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes.data() + from));
        };
        const __m128i last = eight(bytes.size() - 8);
        read(_mm_unpacklo_epi64(eight(0), last), _mm_unpacklo_epi64(eight(1), _mm_srli_epi64(last, 8)));
        at = bytes.size();
    }
    for (; at + 16 <= bytes.size(); at += 16) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
        // At the value's end no pair starts at its last byte: a zero follows it
        // there, which no fragment's second byte folds onto.
        read(raw, at + 16 < bytes.size() ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at + 1))
                                         : _mm_srli_si128(raw, 1));
    }
    return {at, _mm_movemask_epi8(odd) != 0, _mm_movemask_epi8(heads) != 0};
}
#endif

BytePass readBytes(std::string_view trimmed) {
#if defined(__SSE2__)
    const Chunks chunks = readChunks(trimmed);
    if (chunks.end == trimmed.size())
        return {.bytesAreCharacters = !chunks.notCharacters, .mayHoldFragment = chunks.mayHoldFragment};
#else
    const Chunks chunks;
#endif
    // The rest is read from the chunks' last byte on: a fragment of one byte
    // that starts the rest shows only in its pair with the byte before it.
    const std::size_t from = chunks.end > 0 ? chunks.end - 1 : 0;
    unsigned all = chunks.notCharacters ? notCharacter : 0;
    // No branch per byte: random values mispredict them.
    unsigned previous = loweredBytes[static_cast<unsigned char>(trimmed[from])];
    all |= previous;
    std::uint64_t pairs = chunks.mayHoldFragment;
    for (std::size_t i = from + 1; i < trimmed.size(); ++i) {
        const unsigned lowered = loweredBytes[static_cast<unsigned char>(trimmed[i])];
        all |= lowered;
        const std::size_t pair = (previous * 128 + lowered) % (128 * 128);
        pairs |= fragmentPairs[pair / 64] >> (pair % 64);
        previous = lowered;
    }
    return {.bytesAreCharacters = (all & notCharacter) == 0, .mayHoldFragment = (pairs & 1) != 0};
}

// `bytes` with their ASCII letters lower-cased, written to `out`, which has room for them.
std::string_view lowerAscii(std::string_view bytes, char* out) {
    std::copy(bytes.begin(), bytes.end(), out);
    Unicode::lowerAsciiLetters({out, bytes.size()});
    return {out, bytes.size()};
}

// holdsFragment for an ASCII value, lower-cased on the stack: no allocation a value.
bool holdsFragmentAscii(std::string_view bytes) {
    std::array<char, 256> lowered;
    // A longer value is read in windows that overlap by a fragment's length
    // less one: each fragment it holds lies whole in one of them.
    constexpr std::size_t stride = lowered.size() - (longestFragment - 1);
    for (std::size_t at = 0;; at += stride) {
        const std::string_view window = bytes.substr(at, lowered.size());
        if (holdsFragment(lowerAscii(window, lowered.data()))) return true;
        if (at + window.size() >= bytes.size()) return false;
    }
}

} // namespace

bool matches(std::string_view value) {
    // In ASCII without a CR, each byte is a character: the tests read the bytes in place.
    const std::string_view bytes = withoutQuotesAndBlanksAscii(value);
    if (bytes.empty()) return true; // the value was all quotes and blanks
    const BytePass pass = readBytes(bytes);
    if (pass.bytesAreCharacters) {
        if (mayBeListed(bytes)) {
            std::array<char, longestWord> lowered;
            if (isListedWord(lowerAscii(bytes, lowered.data()))) return true;
        }
        return mayStartDummy(bytes) || isConstantNameAscii(bytes) || fewerThanThreeBytesAscii(bytes) ||
               (pass.mayHoldFragment && holdsFragmentAscii(bytes));
    }
    const std::string_view trimmed = withoutQuotesAndBlanks(value);
    if (trimmed.empty()) return true;
    // Not kept between calls: it may hold a key.
    const std::string lowered = Unicode::lower(trimmed);
    return isListedWord(lowered) || dummyByItsStart(trimmed) || holdsFragment(lowered) ||
           distinctCharacters(lowered) < 3 || isConstantName(trimmed);
}

} // namespace mulvo::Placeholder
