#include "engine/builtins/AssignmentSyntax.h"

#include <algorithm>
#include <array>

namespace mulvo::Builtins::Setting {

bool isAttributeValue(std::string_view bytes, const Name& name) {
    return name.start >= 2 && isQuote(bytes[name.start - 1]) && bytes[name.start - 2] == '=' &&
           name.end < bytes.size() && bytes[name.end] == bytes[name.start - 1];
}

namespace {

// A quoted name as a call's first argument: define('DB_PASSWORD', ...),
// setdefault("TOKEN", ...), put("password", ...).
bool isFirstArgument(std::string_view bytes, const Name& name) {
    if (name.start < 2 || name.end >= bytes.size() || !isQuote(bytes[name.start - 1])) return false;
    if (bytes[name.end] != bytes[name.start - 1]) return false;
    std::size_t b = name.start - 1;
    while (b > 0 && isBlank(static_cast<unsigned char>(bytes[b - 1]))) --b;
    return b > 0 && bytes[b - 1] == '(';
}

// A setter named for its secret: set_secret("..."), setPassword("..."), withToken("...").
bool isSetter(std::string_view bytes, const Name& name) {
    const std::string_view n = bytes.substr(name.start, name.end - name.start);
    return (n.starts_with("set") || n.starts_with("with") || n.starts_with("use")) && name.end < bytes.size() &&
           bytes[name.end] == '(';
}

// #define API_KEY "..."
bool isDefine(std::string_view bytes, const Name& name) {
    std::size_t b = name.start;
    while (b > 0 && isBlank(static_cast<unsigned char>(bytes[b - 1]))) --b;
    return b < name.start && b >= 7 && bytes.substr(b - 7, 7) == "#define";
}

// The bytes that end a declared type's word: a value after a ':' is walked
// over up to three words, eight bytes a step.
constexpr std::array<bool, 256> typeWordEnds = [] {
    std::array<bool, 256> ends = byteTable("abcdefghijklmnopqrstuvwxyz0123456789_.<>[]?&*|'");
    for (bool& end : ends) end = !end;
    return ends;
}();

// A declared type between a name and its "=": `KEY: string = `, `key: &'static str = `,
// `apiKey string = ` (Go), `apiKey As String = ` (Basic). Up to three words; the
// operator stands apart, so that a value holding "=" is never taken for one.
std::optional<std::size_t> afterDeclaredType(std::string_view bytes, std::size_t from) {
    const std::size_t n = bytes.size();
    std::size_t i = from;
    for (int words = 0; words < 3; ++words) {
        while (i < n && isBlank(static_cast<unsigned char>(bytes[i]))) ++i;
        const std::size_t start = i;
        i = firstStop(typeWordEnds, bytes, start, std::min(n, start + 40));
        if (i == start || i >= n || !isBlank(static_cast<unsigned char>(bytes[i]))) return std::nullopt;
        std::size_t q = i;
        while (q < n && isBlank(static_cast<unsigned char>(bytes[q]))) ++q;
        if (q + 1 < n && bytes[q] == '=' && bytes[q + 1] != '=' && bytes[q + 1] != '>') return q + 1;
    }
    return std::nullopt;
}

// <name>value</name>: the element's closing tag must follow its text.
bool isElement(std::string_view bytes, const Name& name) {
    return name.start > 0 && bytes[name.start - 1] == '<' && name.end < bytes.size() && bytes[name.end] == '>';
}

// <entry key="apiKey">value</entry>: the last attribute names the element's text.
bool isNamedElement(std::string_view bytes, const Name& name) {
    return isAttributeValue(bytes, name) && name.end + 1 < bytes.size() && bytes[name.end + 1] == '>';
}

// name="apiKey" value="...": an attribute names the setting, the next one holds it.
std::optional<std::size_t> valueAttribute(std::string_view bytes, const Name& name) {
    const std::size_t n = bytes.size();
    if (!isAttributeValue(bytes, name)) return std::nullopt;
    std::size_t i = name.end + 1;
    if (i >= n || !isBlank(static_cast<unsigned char>(bytes[i]))) return std::nullopt;
    while (i < n && isBlank(static_cast<unsigned char>(bytes[i]))) ++i;
    if (bytes.substr(i, 6) != "value=") return std::nullopt;
    return i + 6;
}

// The field a name is the value of, as in `name: API_TOKEN` or "key": "secret".
bool isNameField(std::string_view bytes, const Name& name) {
    std::size_t b = name.start;
    if (b > 0 && isQuote(bytes[b - 1])) --b;
    while (b > 0 && isBlank(static_cast<unsigned char>(bytes[b - 1]))) --b;
    if (b == 0 || (bytes[b - 1] != ':' && bytes[b - 1] != '=')) return false;
    --b;
    if (b > 0 && isQuote(bytes[b - 1])) --b;
    for (std::string_view field : {std::string_view("name"), std::string_view("key")}) {
        if (b < field.size() || bytes.substr(b - field.size(), field.size()) != field) continue;
        const std::size_t start = b - field.size();
        if (start == 0 || !isNameByte(static_cast<unsigned char>(bytes[start - 1]))) return true;
    }
    return false;
}

// A list of named settings (`- name: API_TOKEN` then `value: ...`, and the same
// in JSON): the value field after the one naming a secret, on its line or the next.
std::optional<std::size_t> valueField(std::string_view bytes, const Name& name) {
    if (!isNameField(bytes, name)) return std::nullopt;
    const std::size_t n = bytes.size();
    std::size_t i = name.end;
    if (i < n && isQuote(bytes[i])) ++i;
    while (i < n && (isBlank(static_cast<unsigned char>(bytes[i])) || bytes[i] == ',' || bytes[i] == '\r')) ++i;
    if (i < n && bytes[i] == '\n') ++i;
    while (i < n && isBlank(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i < n && isQuote(bytes[i])) ++i;
    if (bytes.substr(i, 5) != "value") return std::nullopt;
    i += 5;
    if (i < n && isQuote(bytes[i])) ++i;
    while (i < n && isBlank(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i >= n || (bytes[i] != ':' && bytes[i] != '=')) return std::nullopt;
    return i + 1;
}

// A Lisp definition: (def api-key "..."), (setq api-key "...").
bool isDefinitionForm(std::string_view bytes, const Name& name) {
    std::size_t b = name.start;
    if (b == 0 || !isBlank(static_cast<unsigned char>(bytes[b - 1]))) return false;
    while (b > 0 && isBlank(static_cast<unsigned char>(bytes[b - 1]))) --b;
    const std::size_t end = b;
    while (b > 0 && isAsciiLower(static_cast<unsigned char>(bytes[b - 1]))) --b;
    const std::string_view head = bytes.substr(b, end - b);
    return b > 0 && bytes[b - 1] == '(' &&
           (head.starts_with("def") || head == "setq" || head == "setf" || head == "set!" || head == "let");
}

} // namespace

// Where the value starts after the operator (=, :, :=, =>, ?=, a call's comma).
std::optional<Operator> valueStart(std::string_view bytes, const Name& name) {
    const std::size_t n = bytes.size();
    std::size_t p = name.end;
    if (p >= n) return std::nullopt;
    // `name=`, the commonest form: of the forms below, only a Lisp definition has it too.
    if (bytes[p] == '=' && !isDefinitionForm(bytes, name))
        return Operator{p + 1 < n && bytes[p + 1] == '>' ? p + 2 : p + 1};
    if (isSetter(bytes, name)) return Operator{p + 1, false, true};
    if (isElement(bytes, name)) return Operator{p + 1, false, false, true};
    if (isNamedElement(bytes, name)) return Operator{p + 2, false, false, true};
    if (const std::optional<std::size_t> attribute = valueAttribute(bytes, name))
        return Operator{*attribute, false, true};
    if (const std::optional<std::size_t> field = valueField(bytes, name)) return Operator{*field};
    if (isDefinitionForm(bytes, name)) return Operator{p, false, true};
    const bool firstArgument = isFirstArgument(bytes, name);
    if (isQuote(bytes[p])) ++p;        // quoted keys (JSON)
    if (p < n && bytes[p] == ']') ++p; // subscripts: ENV["API_KEY"] = ...
    if (p >= n) return std::nullopt;
    std::size_t q = p;
    while (q < n && isBlank(static_cast<unsigned char>(bytes[q]))) ++q;
    if (q >= n) return std::nullopt;
    if (q > p && isDefine(bytes, name)) return Operator{q};
    const auto next = [&](std::size_t offset) { return q + offset < n ? bytes[q + offset] : '\0'; };
    switch (bytes[q]) {
    case '=': return Operator{next(1) == '>' ? q + 2 : q + 1};
    case ':':
        if (next(1) == '=') return Operator{q + 2};
        if (next(1) == '/' && next(2) == '/') return std::nullopt; // an address, not an assignment
        if (const std::optional<std::size_t> typed = afterDeclaredType(bytes, q + 1))
            return Operator{*typed, false, true};
        return Operator{q + 1, true};
    case '?':
        if (next(1) == '=') return Operator{q + 2};
        return std::nullopt;
    case ',':
        if (firstArgument) return Operator{q + 1, false, true};
        return std::nullopt;
    default:
        if (q > p && isAsciiLetter(static_cast<unsigned char>(bytes[q])))
            if (const std::optional<std::size_t> typed = afterDeclaredType(bytes, q))
                return Operator{*typed, false, true};
        return std::nullopt;
    }
}

} // namespace mulvo::Builtins::Setting
