/*
 * Writes a data Value back out in xonsh's lazy JSON layout. sized renders each value to text and
 * records, in matching Index trees, where every value starts within the data text and how long it
 * is. indexJSON prints those trees, and dumps joins a locs header, the index and the data.
 * pyString escapes both keys and string values to ASCII.
 */
#include <algorithm>
#include <cstdio>
#include <variant>

#include "shellguard/JsonEscapes.h"
#include "shellguard/Utf8.h"
#include "shellguard/XonshJSON.h"

namespace mulvo::XonshJSON {

namespace {

// Where each value's text starts within "data", or how long it is: a number
// per value, with "__total__" for a whole object and the last place for a whole array.
struct Index {
    struct Pair;
    // Holds a leaf number, key pairs for an object, or entries for an array; sized adds a final
    // entry for the container as a whole.
    std::variant<std::size_t, std::vector<Pair>, std::vector<Index>> node;
};
struct Index::Pair {
    std::string key;
    Index index;
};

struct Sized {
    std::string s;
    Index o;
    Index size;
};

// UTF-8 byte order is code point order.
template <class Pairs>
void sortByKey(Pairs& pairs) {
    // The sort is stable, so duplicate keys keep file order. indexJSON sorts the same way, so the
    // index lists keys in the order the data holds them.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
}

void dropTrailingSeparator(std::string& s) {
    if (s.ends_with(", ")) s.resize(s.size() - 2);
}

// offset is where this value's text starts within the whole data text; j carries it forward past
// each part and its ", " separator.
Sized sized(const Value& value, std::size_t offset) {
    switch (value.kind) {
    case Value::Kind::string:
    case Value::Kind::raw: {
        std::string s = value.kind == Value::Kind::string ? pyString(value.text) : value.text;
        const std::size_t n = s.size();
        return {std::move(s), {offset}, {n}};
    }
    case Value::Kind::array: {
        std::string s = "[";
        std::size_t j = offset + 1;
        std::vector<Index> offsets;
        std::vector<Index> sizes;
        for (const Value& item : value.items) {
            Sized part = sized(item, j);
            offsets.push_back(std::move(part.o));
            sizes.push_back(std::move(part.size));
            s += part.s + ", ";
            j += part.s.size() + 2;
        }
        dropTrailingSeparator(s);
        s += "]\n";
        // For [1, 2] at offset 0, item "1" sits at 1 and j becomes 4, so item "2" sits at 4. The
        // text "[1, 2]\n" is 7 bytes, giving offsets [1, 4, 0] and sizes [1, 1, 7].
        offsets.push_back({offset});
        sizes.push_back({s.size()});
        return {std::move(s), {std::move(offsets)}, {std::move(sizes)}};
    }
    case Value::Kind::object: {
        // Members are copied before sorting, so the input keeps its file order.
        std::vector<Member> members = value.members;
        sortByKey(members);
        std::string s = "{";
        std::size_t j = offset + 1;
        std::vector<Index::Pair> offsets;
        std::vector<Index::Pair> sizes;
        for (const Member& member : members) {
            const std::string key = pyString(member.key);
            s += key + ": ";
            j += key.size() + 2;
            Sized part = sized(member.value, j);
            offsets.push_back({member.key, std::move(part.o)});
            sizes.push_back({member.key, std::move(part.size)});
            s += part.s + ", ";
            j += part.s.size() + 2;
        }
        dropTrailingSeparator(s);
        s += "}\n";
        offsets.push_back({"__total__", {offset}});
        // The "__total__" size counts the closing newline as part of the object.
        sizes.push_back({"__total__", {s.size()}});
        return {std::move(s), {std::move(offsets)}, {std::move(sizes)}};
    }
    }
    return {};
}

std::string indexJSON(const Index& index) {
    if (const auto* leaf = std::get_if<std::size_t>(&index.node)) return std::to_string(*leaf);
    std::string s;
    if (const auto* list = std::get_if<std::vector<Index>>(&index.node)) {
        for (const Index& item : *list) s += (s.empty() ? "" : ", ") + indexJSON(item);
        return "[" + s + "]";
    }
    std::vector<Index::Pair> pairs = std::get<std::vector<Index::Pair>>(index.node);
    sortByKey(pairs);
    for (const Index::Pair& pair : pairs)
        s += (s.empty() ? "" : ", ") + pyString(pair.key) + ": " + indexJSON(pair.index);
    return "{" + s + "}";
}

std::string field(std::size_t number) {
    char text[32];
    // Numbers are right-aligned in ten columns, so the locs header keeps one width for any number
    // below 10^10.
    std::snprintf(text, sizeof text, "%10zu", number);
    return text;
}

void escape(std::string& out, std::uint32_t unit) {
    constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

} // namespace

std::string pyString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::uint32_t c = Utf8::next(text, at);
        if (const char letter = c < 0x20 ? JsonEscapes::letter(static_cast<char>(c)) : '\0') {
            out += '\\';
            out += letter;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c >= 0x20 && c <= 0x7F) {
                out += static_cast<char>(c);
            } else if (c < 0x10000) {
                escape(out, c);
            } else {
                escape(out, 0xD800 + ((c - 0x10000) >> 10));
                escape(out, 0xDC00 + (c & 0x3FF));
            }
        }
    }
    return out + "\"";
}

std::string dumps(const Value& data) {
    const Sized whole = sized(data, 0);
    const std::string index = "{\"offsets\": " + indexJSON(whole.o) + ", \"sizes\": " + indexJSON(whole.size) + "}";
    const std::size_t ilen = index.size();
    // The index's length ilen feeds two of the four fixed-width locs fields, and the data text
    // comes last.
    return "{\"locs\": [" + field(69) + ", " + field(ilen) + ", " + field(ilen + 80) + ", " + field(whole.s.size()) +
           "],\n \"index\": " + index + ",\n \"data\": " + whole.s + "}\n";
}

} // namespace mulvo::XonshJSON
