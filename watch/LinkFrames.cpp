/*
 * Builds and cuts the frames of the link. encode serialises a message and prefixes its length, and
 * FrameReader::take gathers chunks in pending_ and takes whole frames out.
 */
#include "watch/LinkFrames.h"

namespace mulvo {

namespace LinkFrames {

std::optional<std::string> encode(const nlohmann::json& message) {
    // Invalid UTF-8 in a string becomes U+FFFD rather than an exception.
    const std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > maxLength) return std::nullopt;
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string frame;
    frame.reserve(headerSize + text.size());
    // The length is written most significant byte first: 300 gives 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((length >> shift) & 0xff));
    frame += text;
    return frame;
}

} // namespace LinkFrames

std::vector<std::string> FrameReader::take(std::string_view chunk) {
    std::vector<std::string> frames;
    if (broken_) return frames;
    pending_.append(chunk);
    std::size_t at = 0;
    // `at` marks the first byte not yet taken; the loop runs while a whole header lies beyond it.
    while (pending_.size() - at >= LinkFrames::headerSize) {
        std::size_t length = 0;
        for (std::size_t i = 0; i < LinkFrames::headerSize; ++i)
            length = length << 8 | static_cast<unsigned char>(pending_[at + i]);
        if (length > LinkFrames::maxLength) {
            broken_ = true;
            // Clearing leaves midFrame() false on a broken reader.
            pending_.clear();
            return frames;
        }
        // When the body is still short, the header and partial body stay in pending_ for the next
        // chunk.
        if (pending_.size() - at - LinkFrames::headerSize < length) break;
        frames.emplace_back(pending_, at + LinkFrames::headerSize, length);
        at += LinkFrames::headerSize + length;
    }
    // One erase per chunk keeps many small frames in one chunk linear.
    pending_.erase(0, at);
    return frames;
}

} // namespace mulvo
