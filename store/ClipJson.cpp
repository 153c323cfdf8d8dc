/*
 * Converts clips to and from nlohmann JSON and streams whole histories both ways. Encoding builds
 * each clip's object without its image, dumps it, and splices the image in as base64 text, so a
 * large image never enters a JSON tree. Decoding splits the incoming array into one record at a
 * time with the bracket-and-string scanner in ListDecoder. Each record is wrapped as a one-element
 * array and passed to decodeArray, which tries JsonArrayReader first and nlohmann's parser second.
 * A record that fails to decode is counted as dropped; only a broken array structure fails the
 * whole list.
 */
#include "store/ClipJson.h"

#include "base/JsonNumber.h"
#include "store/Base64.h"
#include "store/JsonArrayReader.h"

#include <cstring>

namespace mulvo::ClipJson {

using nlohmann::json;

namespace {
// Returns the member or throws DecodeError naming it; a member present as null counts as present
// here and then fails the caller's type check.
const json& required(const json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end()) throw DecodeError(std::string("missing member ") + name);
    return *found;
}

// Absent and null read as nothing; any other value must have the right type.
const json* optional(const json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

void requireObject(const json& value, const char* what) {
    if (!value.is_object()) throw DecodeError(std::string(what) + " is not an object");
}

std::string string(const json& value, const char* name) {
    if (!value.is_string()) throw DecodeError(std::string(name) + " is not a string");
    return value.get<std::string>();
}

bool boolean(const json& value, const char* name) {
    if (!value.is_boolean()) throw DecodeError(std::string(name) + " is not a boolean");
    return value.get<bool>();
}

// Any JSON number is accepted and read as a double of seconds since 1970 before it is converted.
Date date(const json& value, const char* name) {
    if (!value.is_number()) throw DecodeError(std::string(name) + " is not a number");
    return dateFromSeconds(value.get<double>());
}

// Accepts whatever wholeNumber turns into an int64; an unsigned value it rejects is reported as
// out of range rather than as not an integer.
std::int64_t integer(const json& value, const char* name) {
    if (const std::optional<std::int64_t> number = wholeNumber(value)) return *number;
    if (value.is_number_unsigned()) throw DecodeError(std::string(name) + " is out of range");
    throw DecodeError(std::string(name) + " is not an integer");
}

std::optional<std::string> optionalString(const json& object, const char* name) {
    if (const json* value = optional(object, name)) return string(*value, name);
    return std::nullopt;
}

// Absent or null reads as false, which matches encodeWithoutImage writing putBack only when it is
// true.
bool optionalBoolean(const json& object, const char* name) {
    const json* value = optional(object, name);
    return value && boolean(*value, name);
}

void putIfPresent(json& object, const char* name, const std::optional<std::string>& value) {
    if (value) object[name] = *value;
}
} // namespace

json encode(const AppRef& app) {
    json object = {{"name", app.name}};
    putIfPresent(object, "bundleID", app.bundleID);
    return object;
}

json encode(const Clip::Reading& reading) {
    return {{"app", encode(reading.app)},
            {"date", secondsSince1970(reading.date)},
            {"ignoredMarker", reading.ignoredMarker}};
}

// Every flag except putBack is always written, and readers is written as an array even when it is
// empty.
json encodeWithoutImage(const Clip& clip) {
    json object = {{"id", clip.id.string()}, {"date", secondsSince1970(clip.date)}, {"kind", kindName(clip.kind)}};
    putIfPresent(object, "text", clip.text);
    putIfPresent(object, "secretKind", clip.secretKind);
    putIfPresent(object, "masked", clip.masked);
    if (clip.source) object["source"] = encode(*clip.source);
    object["pinned"] = clip.pinned;
    json readers = json::array();
    for (const Clip::Reading& reading : clip.readers) readers.push_back(encode(reading));
    object["readers"] = std::move(readers);
    object["cleared"] = clip.cleared;
    object["pastes"] = clip.pastes;
    if (clip.putBack) object["putBack"] = true;
    object["mixed"] = clip.mixed;
    object["once"] = clip.once;
    putIfPresent(object, "fingerprint", clip.fingerprint);
    return object;
}

AppRef decodeApp(const json& value) {
    requireObject(value, "app");
    return {string(required(value, "name"), "name"), optionalString(value, "bundleID")};
}

Clip::Reading decodeReading(const json& value) {
    requireObject(value, "reading");
    return {decodeApp(required(value, "app")), date(required(value, "date"), "date"),
            boolean(required(value, "ignoredMarker"), "ignoredMarker")};
}

// Only id, date and kind are required; any other member may be absent or null and then keeps the
// Clip default. A single type mismatch throws DecodeError for the whole clip.
Clip decodeClip(const json& value) {
    requireObject(value, "clip");
    Clip clip;
    const std::optional<Uuid> id = Uuid::parse(string(required(value, "id"), "id"));
    if (!id) throw DecodeError("id is not a UUID");
    clip.id = *id;
    clip.date = date(required(value, "date"), "date");
    const std::optional<ClipKind> kind = kindNamed(string(required(value, "kind"), "kind"));
    if (!kind) throw DecodeError("unknown kind");
    clip.kind = *kind;
    clip.text = optionalString(value, "text");
    if (const json* image = optional(value, "image")) {
        if (!image->is_string()) throw DecodeError("image is not a string");
        // The base64 text is read by reference from the JSON string and decoded from there.
        std::optional<std::string> bytes = Base64::decode(image->get_ref<const std::string&>());
        if (!bytes) throw DecodeError("image is not base64");
        clip.image = SharedBytes(std::move(*bytes));
    }
    clip.secretKind = optionalString(value, "secretKind");
    clip.masked = optionalString(value, "masked");
    if (const json* source = optional(value, "source")) clip.source = decodeApp(*source);
    clip.pinned = optionalBoolean(value, "pinned");
    if (const json* readers = optional(value, "readers")) {
        if (!readers->is_array()) throw DecodeError("readers is not an array");
        for (const json& reading : *readers) clip.readers.push_back(decodeReading(reading));
    }
    clip.cleared = optionalBoolean(value, "cleared");
    // pastes stays 0 when it is absent or null.
    if (const json* pastes = optional(value, "pastes")) clip.pastes = integer(*pastes, "pastes");
    clip.putBack = optionalBoolean(value, "putBack");
    clip.mixed = optionalBoolean(value, "mixed");
    clip.once = optionalBoolean(value, "once");
    clip.fingerprint = optionalString(value, "fingerprint");
    return clip;
}

namespace {
// Pieces handed to an encoder's sink; images go out in pieces of this many
// bytes of base64 (whole 3-byte groups, so no padding falls inside).
constexpr std::size_t encodedPiece = 1 << 20;
// 1048576 / 4 * 3 = 786432 bytes, which encode to exactly 1048576 base64 characters, so each full
// slice is one megabyte of output and padding can only come from the last, shorter slice.
constexpr std::size_t imagePiece = encodedPiece / 4 * 3;
} // namespace

void encodeList(const std::vector<Clip>& clips, const std::function<void(std::string_view)>& sink) {
    std::string out;
    // Room for one full piece, plus slack for the clip text that can come before an image slice
    // pushes the buffer over.
    out.reserve(encodedPiece + 4096);
    const auto send = [&] {
        sink(out);
        out.clear();
    };
    out += '[';
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (i > 0) out += ',';
        const Clip& clip = clips[i];
        const std::size_t start = out.size();
        // Dumped compactly; invalid UTF-8 in a string is replaced by U+FFFD instead of throwing.
        out += encodeWithoutImage(clip).dump(-1, ' ', false, json::error_handler_t::replace);
        if (clip.image) {
            // Replace the closing brace by the image member.
            out.resize(out.size() - 1);
            // Only an empty object, which leaves just "{" once its brace is cut, takes no comma;
            // otherwise the image follows the last member.
            out += out.size() - start > 1 ? ",\"image\":\"" : "\"image\":\"";
            const std::string_view bytes = clip.image->view();
            // Every slice except the last is a whole number of 3-byte groups, so the appended
            // pieces join into the base64 of the whole image.
            for (std::size_t done = 0; done < bytes.size(); done += imagePiece) {
                Base64::append(out, bytes.substr(done, imagePiece));
                if (out.size() >= encodedPiece) send();
            }
            out += "\"}";
        }
        // A send happens only after a whole clip or a whole image slice, once a megabyte has
        // gathered; smaller text waits for the next clip.
        if (out.size() >= encodedPiece) send();
    }
    out += ']';
    // The final send always happens, so an empty list still reaches the sink as "[]".
    send();
}

std::string encodeList(const std::vector<Clip>& clips) {
    std::string out;
    encodeList(clips, [&](std::string_view piece) { out += piece; });
    return out;
}

namespace {
// A record that throws while decoding, nlohmann type errors included, is counted in dropped
// instead of failing the list.
void decodeRecord(const json& record, DecodedList& decoded) {
    try {
        decoded.clips.push_back(decodeClip(record));
    } catch (const DecodeError&) {
        ++decoded.dropped;
    } catch (const json::exception&) {
        ++decoded.dropped;
    }
}

// The records of a whole JSON array held in `text`, which has `readable` bytes
// (simdjson's padding past its end spares a copy).
std::optional<DecodedList> decodeArray(std::string_view text, std::size_t readable) {
    DecodedList decoded;
    // If JsonArrayReader reports failure, the records it already took are discarded and nlohmann's
    // parser decodes the same text again.
    if (JsonArrayReader::forEachElement(text, readable, [&](json&& record) { decodeRecord(record, decoded); }))
        return decoded;
    decoded = {};
    // Without exceptions, text that is not JSON yields a discarded value, which is not an array,
    // so the result is absent.
    json array = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!array.is_array()) return std::nullopt;
    decoded.clips.reserve(array.size());
    for (json& record : array) {
        decodeRecord(record, decoded);
        record = nullptr; // frees the record's text (an image's base64) at once
    }
    return decoded;
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
} // namespace

// The whole text goes through one ListDecoder, so decodeList and the piecewise path accept exactly
// the same inputs.
std::optional<DecodedList> decodeList(std::string_view text) {
    ListDecoder decoder;
    decoder.add(text);
    return decoder.finish();
}

// The array is split into records by its brackets, braces and strings alone;
// each record then goes whole through the JSON parser, which rejects whatever
// the split let through.
bool ListDecoder::add(std::string_view piece) {
    // Bytes outside a record are read one at a time: an optional byte order mark, then '[', then
    // separators. A record's bytes go to scanElement, which returns where it stopped. State
    // carries across calls, so a piece may end anywhere, even inside the mark or inside a string.
    std::size_t i = 0;
    while (i < piece.size() && state_ != State::failed) {
        if (state_ == State::element) {
            i = scanElement(piece, i);
            continue;
        }
        const char c = piece[i++];
        if (!pastMark_) {
            // A byte order mark may open the text, as the JSON parser allows.
            if (bomMatched_ < byteOrderMark.size() && c == byteOrderMark[bomMatched_]) {
                pastMark_ = ++bomMatched_ == byteOrderMark.size();
                continue;
            }
            pastMark_ = true;
            // A mark that was begun but not finished, followed by any other byte, fails the text.
            if (bomMatched_ > 0) state_ = State::failed;
        }
        if (isWhiteSpace(c)) continue;
        switch (state_) {
        // Only '[' may open the text; "[]" goes straight to end.
        case State::start: state_ = c == '[' ? State::firstElement : State::failed; break;
        case State::firstElement:
            if (c == ']') {
                state_ = State::end;
                break;
            }
            [[fallthrough]];
        case State::nextElement:
            beginElement();
            // Steps back so that scanElement sees the record's first character, which may itself
            // be a bracket or a quote.
            --i; // the element's first character
            break;
        case State::end:
        case State::element:
        // Any byte that is not white space after the closing bracket fails the text.
        case State::failed: state_ = State::failed; break;
        }
    }
    return state_ != State::failed;
}

void ListDecoder::beginElement() {
    // Each record is gathered inside its own one-element array, so that decodeArray can parse it.
    element_.assign(1, '[');
    depth_ = 0;
    inString_ = escaped_ = false;
    state_ = State::element;
}

// Tracks nesting depth outside strings; a ',', ']' or '}' at depth 0 ends the record. The scanned
// bytes go into element_ whether the record ends here or the piece runs out. It returns the index
// after the terminator, or the piece's end.
std::size_t ListDecoder::scanElement(std::string_view piece, std::size_t from) {
    const char* const data = piece.data();
    std::size_t i = from;
    constexpr std::size_t unknown = std::string_view::npos;
    std::size_t quote = unknown; // the next quote at or after i (the end when none), once looked up
    while (i < piece.size()) {
        if (inString_) {
            if (escaped_) {
                escaped_ = false;
                ++i;
                continue;
            }
            // Large strings (an image's base64) are skipped with memchr.
            if (quote == unknown || quote < i) {
                const void* found = std::memchr(data + i, '"', piece.size() - i);
                quote = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : piece.size();
            }
            // Example: in the string a\"b" the backslash lies before the first quote, so escaped_
            // is set and the quote after it is skipped; since quote is then behind i, the next
            // quote is searched for afresh.
            const void* backslash = std::memchr(data + i, '\\', quote - i);
            i = backslash ? static_cast<std::size_t>(static_cast<const char*>(backslash) - data) : quote;
            // The string runs past this piece; inString_ and escaped_ carry over to the next call.
            if (i == piece.size()) break;
            if (backslash)
                escaped_ = true;
            else
                inString_ = false;
            ++i;
            continue;
        }
        const char c = data[i];
        if (c == '"') {
            inString_ = true;
        } else if (c == '{' || c == '[') {
            ++depth_;
        } else if (c == '}' || c == ']' || c == ',') {
            // A closer at depth above 0 ends a nesting; a comma inside a nesting belongs to the
            // record.
            if (depth_ > 0 && c != ',') {
                --depth_;
            } else if (depth_ == 0) {
                element_.append(data + from, i - from);
                // A '}' at depth 0 has no opener in this record, so it fails the list.
                endElement(c == ']' ? State::end : c == ',' ? State::nextElement : State::failed);
                return i + 1;
            }
        }
        ++i;
    }
    element_.append(data + from, i - from);
    return i;
}

void ListDecoder::endElement(State next) {
    if (element_.size() == 1) next = State::failed; // no record between two separators
    element_ += ']';
    // The reserved capacity beyond the closing bracket serves as the padding JsonArrayReader may
    // read past the text; that is why the capacity is passed as the readable size.
    element_.reserve(element_.size() + JsonArrayReader::padding);
    std::optional<DecodedList> record =
        next == State::failed ? std::nullopt : decodeArray(element_, element_.capacity());
    if (!record) {
        state_ = State::failed;
        return;
    }
    for (Clip& clip : record->clips) decoded_.clips.push_back(std::move(clip));
    decoded_.dropped += record->dropped;
    element_.clear();
    // The next state takes effect only now; a failed record has already left the state failed.
    state_ = next;
}

std::optional<DecodedList> ListDecoder::finish() {
    // Text that failed, or that never reached its closing bracket, gives nothing, even when some
    // records were already decoded.
    if (state_ != State::end) return std::nullopt;
    return std::move(decoded_);
}

} // namespace mulvo::ClipJson
