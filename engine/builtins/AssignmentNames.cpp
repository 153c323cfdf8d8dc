#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/Unicode.h"
#include "engine/builtins/Detect.h"
#include "engine/WordList.h"

namespace mulvo::Builtins {
namespace {

// Words after the one that says what a name holds: API_KEY_PROD, DB_PASSWORD_OLD.
constexpr auto qualifiers =
    wordList("base", "value", "b64", "base64", "hex", "raw", "str", "prod", "production", "dev", "staging", "stage",
             "test", "live", "local", "main", "primary", "secondary", "old", "new", "enc", "plain", "plaintext");
constexpr auto passwordWords = wordList("password", "passwd", "pwd", "pass", "passphrase", "pw");
constexpr auto secretWords = wordList("secret", "secrets");
constexpr auto tokenWords = wordList("token", "tokens");
constexpr auto credentialWords = wordList("credential", "credentials", "creds");
constexpr auto apiKeyWords =
    wordList("apikey", "accesskey", "secretkey", "privatekey", "masterkey", "signingkey", "encryptionkey", "clientkey",
             "authkey", "licensekey", "appkey", "serverkey", "adminkey", "writekey");
// Words that end like a password name (dbpass, rootpass) and are none.
constexpr auto notPasswords =
    wordList("bypass", "compass", "surpass", "trespass", "overpass", "underpass", "encompass");
// Publishable keys are meant to be seen.
constexpr auto publicWords = wordList("public", "publishable", "pub");

// Whether the list holds the word; one of a length no word has is ruled out at
// once. The words of names are asked about against every list, and most are none.
template <std::size_t Count, std::size_t Bytes>
bool listed(const WordList<Count, Bytes>& words, std::string_view word) {
    return words.mayHoldLength(word.size()) && among(words, word);
}

bool allNumeric(std::string_view word) {
    // ASCII holds no numeric character but the digits, each one a character.
    if (Unicode::isASCII(word))
        return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    for (std::string_view character : Unicode::graphemes(word))
        if (!Unicode::isNumeric(character)) return false;
    return true;
}

std::optional<std::string> kindOfWord(std::string_view word) {
    // Names glued together without a separator: dbpassword, rootpass, adminpwd.
    const bool gluedPassword = word.ends_with("password") || word.ends_with("passwd") || word.ends_with("pwd") ||
                               (word.ends_with("pass") && !listed(notPasswords, word));
    if (listed(passwordWords, word) || gluedPassword) return "Password";
    if (listed(secretWords, word) || word.ends_with("secret")) return "Secret";
    if (listed(tokenWords, word) || word.ends_with("token")) return "Token";
    if (listed(credentialWords, word) || word == "auth") return "Credentials";
    if (listed(apiKeyWords, word) || word == "key") return "API key";
    return std::nullopt;
}

// How an ASCII name splits into words: at a separator, and before a capital
// that follows a small letter.
bool separatesWords(char c) { return c == '_' || c == '-' || c == '.' || c == ' '; }

bool capitalStartsWord(std::string_view name, std::size_t at) {
    return name[at] >= 'A' && name[at] <= 'Z' && at > 0 && name[at - 1] >= 'a' && name[at - 1] <= 'z';
}

// `name` with its ASCII capitals lower-cased, into `lowered`.
void lowerInto(std::string& lowered, std::string_view name) {
    lowered.assign(name);
    for (char& c : lowered) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
}

// The words of an ASCII name, lower-cased, each handed to `each` as a view
// into `lowered`, which holds the name lower-cased: a byte a character (CR LF,
// one character, has no case either way).
template <class Each>
void eachAsciiWord(std::string_view name, std::string& lowered, Each each) {
    lowerInto(lowered, name);
    const std::string_view words = lowered;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool capital = capitalStartsWord(name, i);
        if (capital || separatesWords(name[i])) {
            if (i > start) each(words.substr(start, i - start));
            start = capital ? i : i + 1;
        }
    }
    if (name.size() > start) each(words.substr(start));
}

// The last two words of an ASCII name as eachAsciiWord splits it, read back
// from its end (a split falls only at a separator or a capital after a small
// letter), lower-cased in `lowered`; `count` stops at two.
struct LastWords {
    std::size_t count = 0;
    std::string_view last, beforeLast;
};

LastWords lastAsciiWords(std::string_view name, std::string& lowered) {
    std::array<std::size_t, 2> starts{}, ends{};
    std::size_t count = 0;
    for (std::size_t end = name.size(); count < 2; ++count) {
        while (end > 0 && separatesWords(name[end - 1])) --end;
        if (end == 0) break;
        std::size_t start = end - 1;
        while (start > 0 && !separatesWords(name[start - 1]) && !capitalStartsWord(name, start)) --start;
        starts[count] = start;
        ends[count] = end;
        end = start;
    }
    if (count == 0) return {};
    const std::size_t from = starts[count - 1];
    lowerInto(lowered, name.substr(from));
    const std::string_view tail = lowered;
    const auto word = [&](std::size_t i) { return tail.substr(starts[i] - from, ends[i] - starts[i]); };
    return {count, word(0), count == 2 ? word(1) : std::string_view()};
}

// What a name's words say it holds, from whether one says public and its last two.
std::optional<std::string> kindOfWords(std::size_t count, bool isPublic, std::string_view last,
                                       std::string_view beforeLast) {
    if (count == 0 || isPublic) return std::nullopt;
    if (std::optional<std::string> kind = kindOfWord(last)) return kind;
    if (count >= 2 && (listed(qualifiers, last) || allNumeric(last))) return kindOfWord(beforeLast);
    return std::nullopt;
}

} // namespace

std::vector<std::string> splitName(std::string_view name) {
    std::vector<std::string> words;
    std::string current;
    bool previousLower = false;
    if (Unicode::isASCII(name)) {
        std::string lowered;
        eachAsciiWord(name, lowered, [&](std::string_view word) { words.emplace_back(word); });
        return words;
    }
    const auto finish = [&] {
        if (!current.empty()) words.push_back(Unicode::lower(current));
        current.clear();
    };
    for (std::string_view character : Unicode::graphemes(name)) {
        if (character == "_" || character == "-" || character == "." || character == " ") {
            finish();
            previousLower = false;
            continue;
        }
        const bool upper = Unicode::isUppercase(character);
        if (upper && previousLower) finish();
        current.append(character);
        previousLower = !upper && Unicode::isLowercase(character);
    }
    finish();
    return words;
}

std::optional<std::string> secretWord(std::string_view name) {
    bool isPublic = false;
    if (Unicode::isASCII(name)) {
        // Most names asked about are no secret's, which their last two words
        // tell: only a secret's name is read whole, for a word saying public.
        thread_local std::string lowered;
        const LastWords words = lastAsciiWords(name, lowered);
        std::optional<std::string> kind = kindOfWords(words.count, false, words.last, words.beforeLast);
        if (!kind) return kind;
        eachAsciiWord(name, lowered, [&](std::string_view word) { isPublic = isPublic || listed(publicWords, word); });
        return isPublic ? std::nullopt : kind;
    }
    const std::vector<std::string> words = splitName(name);
    for (const std::string& word : words) isPublic = isPublic || listed(publicWords, word);
    return kindOfWords(words.size(), isPublic, words.empty() ? "" : words.back(),
                       words.size() >= 2 ? words[words.size() - 2] : "");
}

} // namespace mulvo::Builtins
