#pragma once
#include "store/Clip.h"
#include "store/JsonArrayReader.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace mulvo::ClipJson {

// A member of the wrong type, a missing required member, an id that is no
// UUID or an unknown kind.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

nlohmann::json encode(const AppRef& app);
nlohmann::json encode(const Clip::Reading& reading);
// The clip's object without its image, which encodeList splices in as base64
// so that large images pass through no JSON tree.
nlohmann::json encodeWithoutImage(const Clip& clip);

AppRef decodeApp(const nlohmann::json& value);
Clip::Reading decodeReading(const nlohmann::json& value);
Clip decodeClip(const nlohmann::json& value);

// The UTF-8 JSON array of the clips, in order.
std::string encodeList(const std::vector<Clip>& clips);

struct DecodedList {
    std::vector<Clip> clips;
    // Records that could not be decoded and were left out.
    std::size_t dropped = 0;
};
// Absent when the text is not a JSON array. A record that cannot be decoded
// is left out; the others stay. `readable` is how many bytes may be read from
// text.data(); with parsePadding bytes past the text it is parsed without a copy.
std::optional<DecodedList> decodeList(std::string_view text, std::size_t readable = 0);
constexpr std::size_t parsePadding = JsonArrayReader::padding;

} // namespace mulvo::ClipJson
