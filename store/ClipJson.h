#pragma once
#include "store/Clip.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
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
// The same text handed to `sink` in pieces of about a megabyte, so that a
// large history is never held encoded as a whole.
void encodeList(const std::vector<Clip>& clips, const std::function<void(std::string_view)>& sink);

struct DecodedList {
    std::vector<Clip> clips;
    // Records that could not be decoded and were left out.
    std::size_t dropped = 0;
};
// Absent when the text is not a JSON array. A record that cannot be decoded
// is left out; the others stay.
std::optional<DecodedList> decodeList(std::string_view text);

// decodeList over text that comes in pieces: each record is decoded as soon
// as it is complete, so only one record's text is held at a time.
class ListDecoder {
public:
    // False once the text can no longer be a JSON array.
    bool add(std::string_view piece);
    // The records, or absent when the text was not one whole JSON array.
    std::optional<DecodedList> finish();

private:
    enum class State { start, firstElement, element, nextElement, end, failed };
    std::size_t scanElement(std::string_view piece, std::size_t from);
    void beginElement();
    void endElement(State next);

    State state_ = State::start;
    std::size_t bomMatched_ = 0;
    bool pastMark_ = false;
    // The record's text so far, after an opening bracket.
    std::string element_;
    int depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    DecodedList decoded_;
};

} // namespace mulvo::ClipJson
