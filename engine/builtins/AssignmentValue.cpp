#include <string>

#include "base/Unicode.h"
#include "engine/Placeholder.h"
#include "engine/SecretScanner.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constinit const LazyPattern dottedName{R"(^\$?[A-Za-z_][A-Za-z0-9_]*[?!]?(\.[A-Za-z_][A-Za-z0-9_]*[?!]?)+$)"};

bool looksLikePathOrCall(std::string_view value) {
    for (std::string_view start : {"/", "~", "./", "../", "\\"})
        if (value.starts_with(start)) return true;
    return contains(value, "://") || contains(value, "(") || contains(value, "[") || value.ends_with(")");
}

// A run of letters (a word, an identifier) counts only when long and random.
bool passesIdentifierTest(std::string_view value, const std::vector<std::string_view>& characters) {
    bool anyNumeric = false;
    for (std::string_view character : characters) anyNumeric = anyNumeric || Unicode::isNumeric(character);
    if (anyNumeric) return true;
    std::size_t count = characters.size();
    std::string_view v = value;
    if (v.ends_with('?') || v.ends_with('!')) {
        v.remove_suffix(1);
        --count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view c = characters[i];
        if (!(c == "_" || c == "." || c == "-" || isLetter(c))) return true;
    }
    return count >= 20 && SecretScanner::entropy(v) >= 3.8 && !contains(v, ".") && wordFraction(v) < 0.65;
}

// Letters with digits and a symbol, or with digits in both cases: a value put
// together as passwords are, however many words it holds (Dr4gon750#phb,
// SuperSecret2024). Identifiers, key names and versions (MyService2, Ctrl+F5)
// have no such symbol and one digit at most, or join key names with "+".
bool composedLikePassword(std::string_view value) {
    bool lower = false, upper = false, symbol = false;
    std::size_t digits = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        lower = lower || isAsciiLower(c);
        upper = upper || isAsciiUpper(c);
        digits += isAsciiDigit(c) ? 1 : 0;
        symbol = symbol || (i > 0 && std::string_view("!#$%&*?^~").find(value[i]) != std::string_view::npos);
    }
    const bool keys = value.find('+') != std::string_view::npos; // Ctrl+Shift+F11
    return digits > 0 && (lower || upper) && (symbol || (lower && upper && digits >= 2 && !keys));
}

} // namespace

// The tests form one conjunction; the cheap byte tests run first.
bool isValue(std::string_view value, std::string_view name, bool quoted, bool flag, std::string_view kind) {
    if (value.size() < 6) return false; // fewer bytes, fewer characters
    if (contains(value, " ") || contains(value, "\t") || looksLikePathOrCall(value)) return false;
    const std::size_t count = Unicode::graphemeCount(value);
    if (count < 6 || count > 256) return false;
    const bool password = kind == "Password";
    if (!password && (count < 8 || SecretScanner::entropy(value) < 3.0)) return false;
    const std::string lowered = Unicode::lower(value); // not kept between calls: it may hold a key
    if (lowered.ends_with(".pem") || lowered.ends_with(".key") || lowered.ends_with(".json")) return false;
    if (lowered == Unicode::lower(name)) return false;

    const std::vector<std::string_view> characters = Unicode::graphemes(value);
    bool letterOrNumber = false;
    bool allNumeric = true;
    for (std::string_view character : characters) {
        letterOrNumber = letterOrNumber || isLetterOrNumber(character);
        allNumeric = allNumeric && Unicode::isNumeric(character);
    }
    if (!letterOrNumber || (allNumeric && count < 8)) return false;
    if (!passesIdentifierTest(value, characters)) return false;
    const bool composed = composedLikePassword(value);
    // A dotted name holds a dot; most values hold none, and the search costs more than the test.
    const Pattern* dotted = contains(value, ".") ? dottedName.get() : nullptr;
    if (dotted && dotted->firstMatch(value, 0, value.size()) && !(flag || (quoted && (password || composed))))
        return false;
    if (Placeholder::matches(value)) return false;
    return password || composed || wordFraction(value) < 0.65;
}

} // namespace mulvo::Builtins
