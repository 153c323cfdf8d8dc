#include "store/JsonArrayReader.h"

#include <simdjson.h>

namespace mulvo::JsonArrayReader {

using nlohmann::json;
namespace ondemand = simdjson::ondemand;

static_assert(padding == simdjson::SIMDJSON_PADDING);

namespace {
// Any simdjson error ends the read; nlohmann then has the last word.
struct Unreadable {};

template <typename T>
T take(simdjson::simdjson_result<T> result) {
    T value{};
    if (std::move(result).get(value) != simdjson::SUCCESS) throw Unreadable{};
    return value;
}

json string(ondemand::value& value) {
    // The token runs to the next structural character: the closing quote and
    // white space. Without a backslash the text between the quotes is the
    // string itself, valid UTF-8 free of control characters (simdjson's first
    // pass checks both), so it needs no unescaping into the parser's buffer.
    const std::string_view token = value.raw_json_token();
    const std::string_view inner = token.substr(1, token.rfind('"') - 1);
    if (inner.find('\\') != std::string_view::npos) return json(std::string(take(value.get_string())));
    // Consumes the token: a string left unread would be skipped leniently.
    take(value.get_raw_json_string());
    return json(std::string(inner));
}

json number(ondemand::value& value) {
    switch (take(value.get_number_type())) {
    case ondemand::number_type::signed_integer: {
        // nlohmann keeps non-negative integers unsigned, but "-0" signed.
        const std::int64_t integer = take(value.get_int64());
        if (value.raw_json_token().front() == '-') return json(integer);
        return json(static_cast<std::uint64_t>(integer));
    }
    case ondemand::number_type::unsigned_integer: return json(take(value.get_uint64()));
    case ondemand::number_type::floating_point_number: return json(take(value.get_double()));
    default: throw Unreadable{}; // nlohmann reads big integers as doubles
    }
}

// Records nest a few levels; deeper values go to nlohmann, whose parser takes
// no stack per level, rather than deep into this recursion.
constexpr int maxDepth = 64;

json convert(ondemand::value value, int depth) {
    if (depth > maxDepth) throw Unreadable{};
    switch (take(value.type())) {
    case ondemand::json_type::object: {
        // Like nlohmann, a later duplicate key replaces the earlier value.
        json object = json::object();
        for (auto field : take(value.get_object())) {
            ondemand::field member = take(std::move(field));
            std::string name(take(member.unescaped_key()));
            object[std::move(name)] = convert(member.value(), depth + 1);
        }
        return object;
    }
    case ondemand::json_type::array: {
        json array = json::array();
        for (auto element : take(value.get_array())) array.push_back(convert(take(element), depth + 1));
        return array;
    }
    case ondemand::json_type::string: return string(value);
    case ondemand::json_type::number: return number(value);
    case ondemand::json_type::boolean: return json(take(value.get_bool()));
    case ondemand::json_type::null:
        if (!take(value.is_null())) throw Unreadable{};
        return json(nullptr);
    }
    throw Unreadable{};
}
} // namespace

bool forEachElement(std::string_view text, std::size_t readable, const std::function<void(json&&)>& each) {
    simdjson::padded_string copy;
    simdjson::padded_string_view input(text.data(), text.size(), readable);
    if (readable < text.size() + padding) {
        copy = simdjson::padded_string(text);
        input = copy;
    }
    try {
        ondemand::parser parser;
        ondemand::document document = take(parser.iterate(input));
        for (auto element : take(document.get_array())) each(convert(take(element), 1));
        // Anything after the array is an error.
        return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
    } catch (const Unreadable&) {
        return false;
    }
}

} // namespace mulvo::JsonArrayReader
