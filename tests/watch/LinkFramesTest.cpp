/*
 * Tests the link's framing, a four-byte big-endian length followed by that many bytes of JSON
 * text. encode refuses text longer than maxLength. FrameReader rebuilds frames from chunks of any
 * size and reports whether it is partway through a frame and whether an oversized length broke it.
 */
#include "watch/LinkFrames.h"

#include <gtest/gtest.h>

namespace mulvo {
namespace {

// Builds the length prefix by hand so the wire layout is checked apart from the encoder; 8 gives
// the bytes 0, 0, 0, 8.
std::string header(std::uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
            static_cast<char>(length)};
}

TEST(LinkFramesTest, EncodesLengthThenText) {
    EXPECT_EQ(LinkFrames::encode({{"id", 1}}), header(8) + R"({"id":1})");
    // Bytes that are not UTF-8 cannot stop a batch from going out.
    const auto frame = LinkFrames::encode({{"p", "a\xff"}});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->substr(4), "{\"p\":\"a\xef\xbf\xbd\"}");
    // Never a frame the other side would refuse.
    EXPECT_EQ(LinkFrames::encode(std::string(LinkFrames::maxLength, 'x')), std::nullopt);
    EXPECT_EQ(LinkFrames::encode(std::string(LinkFrames::maxLength - 2, 'x'))->size(), 4 + LinkFrames::maxLength);
}

TEST(LinkFramesTest, ReadsFramesHoweverTheStreamIsCut) {
    const std::vector<nlohmann::json> messages = {
        {{"id", 1}, {"call", "watchPasteboard"}},
        {{"pasteboard", {{{"t", "w"}, {"g", 7}, {"pid", 3}, {"p", "xclip"}}}}},
        "",
        {{"id", 2}, {"reply", false}},
    };
    // All four frames are joined into one stream. The empty-string message dumps to "".
    std::string stream;
    std::vector<std::string> texts;
    for (const auto& message : messages) {
        stream += *LinkFrames::encode(message);
        texts.push_back(message.dump());
    }
    // Tries every chunk size from 1 byte to the whole stream, so boundaries fall inside headers,
    // inside texts and between frames; the last chunk may be shorter.
    for (std::size_t cut = 1; cut <= stream.size(); ++cut) {
        FrameReader reader;
        std::vector<std::string> got;
        for (std::size_t at = 0; at < stream.size(); at += cut)
            for (auto& frame : reader.take(std::string_view(stream).substr(at, cut))) got.push_back(std::move(frame));
        EXPECT_EQ(got, texts) << "chunks of " << cut;
        EXPECT_FALSE(reader.broken());
        EXPECT_FALSE(reader.midFrame());
    }
}

TEST(LinkFramesTest, LengthLimits) {
    struct Case {
        std::string name;
        std::vector<std::string> chunks;
        std::vector<std::string> frames;
        bool broken;
        bool midFrame;
    };
    // A length above maxLength breaks the reader. Frames before it are still returned, but the
    // chunk after yields nothing. A length of exactly maxLength simply waits for its text. The
    // pieces 0, 0 0, 2 make the length 2.
    const Case cases[] = {
        {"empty frame", {header(0)}, {""}, false, false},
        {"the longest length waits for its text", {header(LinkFrames::maxLength), "{}"}, {}, false, true},
        {"a longer one breaks the reader after the frames before it",
         {header(2) + "{}" + header(LinkFrames::maxLength + 1), header(2) + "{}"},
         {"{}"},
         true,
         false},
        {"a length in pieces",
         {std::string(1, '\0'), std::string(2, '\0'), std::string(1, '\2'), "[]"},
         {"[]"},
         false,
         false},
        {"an unfinished header", {header(5).substr(0, 3)}, {}, false, true},
    };
    for (const Case& c : cases) {
        FrameReader reader;
        std::vector<std::string> got;
        for (const auto& chunk : c.chunks)
            for (auto& frame : reader.take(chunk)) got.push_back(std::move(frame));
        EXPECT_EQ(got, c.frames) << c.name;
        EXPECT_EQ(reader.broken(), c.broken) << c.name;
        EXPECT_EQ(reader.midFrame(), c.midFrame) << c.name;
    }
}

} // namespace
} // namespace mulvo
