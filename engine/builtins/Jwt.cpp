#include <cstddef>
#include <string>

#include <rapidjson/reader.h>

#include "engine/Base64Url.h"
#include "engine/Builtins.h"
#include "engine/JsonText.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constinit const LazyPattern jwtPattern{
    R"((?<![A-Za-z0-9_-])eyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{16,})"};

// Reads a JWT header: whether it is an object with an "alg" key. Numbers come
// as their text, so that an integer too large for 64 bits, which no header
// holds, can be refused; nesting stops at a depth of 1024.
class HeaderReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, HeaderReader> {
public:
    bool namesAlgorithm() const { return isObject_ && algorithm_; }

    bool Default() { return depth_ > 0; } // a lone scalar is no header
    bool StartObject() {
        if (depth_ == 0) isObject_ = true;
        return ++depth_ <= maxDepth;
    }
    bool StartArray() { return ++depth_ <= maxDepth; }
    bool EndObject(rapidjson::SizeType) { return --depth_ >= 0; }
    bool EndArray(rapidjson::SizeType) { return --depth_ >= 0; }
    bool Key(const char* name, rapidjson::SizeType length, bool) {
        if (depth_ == 1 && std::string_view(name, length) == "alg") algorithm_ = true;
        return true;
    }
    bool RawNumber(const char* digits, rapidjson::SizeType length, bool) { return fits({digits, length}); }

private:
    static constexpr int maxDepth = 1024;

    // Holds the kind of the last number parsed.
    struct NumberKind : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberKind> {
        bool isDouble = false;
        bool Double(double) { return isDouble = true; }
    };

    // A number fits when it is a double in range, or an integer within 64 bits.
    static bool fits(std::string_view number) {
        const std::string copy(number);
        rapidjson::StringStream stream(copy.c_str());
        NumberKind kind;
        rapidjson::Reader reader;
        if (reader.Parse(stream, kind).IsError()) return false; // beyond a double's range
        return !kind.isDouble || number.find_first_of(".eE") != std::string_view::npos;
    }

    int depth_ = 0;
    bool isObject_ = false;
    bool algorithm_ = false;
};

// A token counts only when its header is a JSON object that names an algorithm.
bool headerNamesAlgorithm(std::string_view token) {
    const std::optional<std::string> header =
        Base64Url::decode(token.substr(0, token.find('.')), Base64Url::Padding::refused);
    if (!header) return false;
    rapidjson::StringStream stream(header->c_str());
    HeaderReader handler;
    // The reader's stack in a buffer of its own: most headers are read in a few
    // steps, and the default allocator costs two heap calls a token.
    alignas(std::max_align_t) char room[1024];
    rapidjson::MemoryPoolAllocator<> allocator(room, sizeof room);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>> reader(&allocator);
    if (reader
            .Parse<JsonText::flags | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag>(
                stream, handler)
            .IsError())
        return false;
    return handler.namesAlgorithm() && JsonText::onlyWhiteSpace(std::string_view(*header).substr(stream.Tell()));
}

} // namespace

void jwts(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.contains(TextMarker::jwt)) return;
    const Pattern* pattern = jwtPattern.get();
    if (!pattern) return;
    pattern->forEachMatch(text, [&](const Pattern::Match& match) {
        const std::optional<TextRange>& whole = match.groups[0];
        if (!whole) return true;
        const std::optional<TextRange> range = utf8Range(whole->start, whole->end, text);
        if (range && headerNamesAlgorithm(slice(text, *range))) found.add("JWT", "mulvo.jwt", *range, 1);
        return true;
    });
}

} // namespace mulvo::Builtins
