#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/ByteRuns.h"
#include "engine/builtins/Detect.h"

// How a setting is written around its name, in each syntax: where its value
// starts, and what the value must be (a literal, an element's text).
namespace mulvo::Builtins::Setting {

// Lower-case letters, digits and the joints of names, as a table: every name is
// walked byte by byte from its keyword both ways.
inline constexpr std::array<bool, 256> nameBytes = byteTable("abcdefghijklmnopqrstuvwxyz0123456789-._");
inline bool isNameByte(unsigned char c) { return nameBytes[c]; }
inline bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
inline bool isQuote(char c) { return c == '"' || c == '\''; }

struct Name {
    std::size_t start; // after any leading hyphens
    std::size_t end;
    bool flag;       // a command-line option: one or two hyphens
    bool variable;   // written with "$": $dbpass = '...' in PHP or Perl
    bool reachesEnd; // the name runs to the end of the text
};

struct Operator {
    std::size_t valueFrom;
    bool colon = false;      // YAML and JSON: the value may stand on the next line
    bool quotedOnly = false; // a call's argument: only a string literal is a value
    bool element = false;    // <name>value</name>: the value runs to the closing tag
};

// Where the value of the name starts, in the lower-cased text; none when the
// name is no setting's.
std::optional<Operator> valueStart(std::string_view bytes, const Name& name);

// The same, answered in place for the commonest form, `name=` after no blank
// (a Lisp definition's name follows one): a text of settings asks at each.
inline std::optional<Operator> valueStartInline(std::string_view bytes, const Name& name) {
    const std::size_t p = name.end;
    if (p + 1 < bytes.size() && bytes[p] == '=' && bytes[p + 1] != '>' &&
        (name.start == 0 || !isBlank(static_cast<unsigned char>(bytes[name.start - 1]))))
        return Operator{p + 1};
    return valueStart(bytes, name);
}

// The name is an attribute's quoted value: name="apiKey".
bool isAttributeValue(std::string_view bytes, const Name& name);

} // namespace mulvo::Builtins::Setting
