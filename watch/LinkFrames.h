#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The messages between the application and its link service: each one is a
// frame of a 4-byte big-endian length and that many bytes of JSON text, on the
// socketpair the application made for the service.
//
//   application -> service   {"id":n,"call":"watchPasteboard"}
//   service -> application   {"id":n,"reply":true|false}
//                            {"pasteboard":[event, ...]}
//
// An event is {"t":"w","g":generation,"pid":pid,"p":process} for a write and
// the same with "t":"r" and "f":flavor for a read; a batch is never empty.
//
// Sending: write the bytes of LinkFrames::encode(message). Receiving: hand
// every chunk read from the socket to a FrameReader and act on the frames it
// returns; once it is broken the connection is of no further use.
namespace mulvo {

namespace LinkFrames {
// The longest frame text; a longer length breaks the connection.
inline constexpr std::size_t maxLength = std::size_t{16} << 20;
inline constexpr std::size_t headerSize = 4;

// The frame of one message; nothing when its text is longer than maxLength.
std::optional<std::string> encode(const nlohmann::json& message);
} // namespace LinkFrames

// Cuts a byte stream into frames, however its chunks fall.
class FrameReader {
public:
    // Takes the next bytes and returns the texts of the frames they complete,
    // in order. A length over LinkFrames::maxLength breaks the reader: it
    // returns the frames before it and nothing ever after.
    std::vector<std::string> take(std::string_view chunk);
    bool broken() const { return broken_; }
    // Bytes of an unfinished frame are held back.
    bool midFrame() const { return !pending_.empty(); }

private:
    std::string pending_;
    bool broken_ = false;
};

} // namespace mulvo
