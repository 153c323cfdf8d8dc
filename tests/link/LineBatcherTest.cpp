/*
 * Checks how LineBatcher turns raw chunks of the log tool's output into JSON batches of events.
 * Each take call gets one chunk and returns one batch holding every event that the chunk's
 * complete lines carried, or nothing when none did. The table test gives each case a fresh
 * batcher. The last test checks that sawLine depends on a newline and not on what the line says.
 */
#include "link/LineBatcher.h"

#include <gtest/gtest.h>

namespace mulvo {
namespace {

// A write line as the tool prints it; wrote below is the compact event expected for it, with
// generation 42, the owner's pid 812 and the name xclip.
const std::string write =
    R"({"eventMessage":"general has new generation 42 with owner 0x1a00001 - process: xclip - pid: 812"})";
// A read line; readIt shows the generation and flavor taken from the message, and the pid and name
// from processID and processImagePath.
const std::string read =
    R"j({"eventMessage":"CopyData('Apple CFPasteboard general' gen: 42 item: 0 flavor: 'UTF8_STRING')",)j"
    R"("processImagePath":"/usr/bin/xclip","processID":900})";
const nlohmann::json wrote = {{"t", "w"}, {"g", 42}, {"pid", 812}, {"p", "xclip"}};
const nlohmann::json readIt = {{"t", "r"}, {"g", 42}, {"pid", 900}, {"p", "xclip"}, {"f", "UTF8_STRING"}};

TEST(LineBatcherTest, ChunksToBatches) {
    using Batch = std::optional<nlohmann::json>;
    struct Case {
        std::string name;
        std::vector<std::string> chunks;
        std::vector<Batch> batches; // one per chunk
    };
    // One byte past maxPending: an unfinished line this long is dropped, and whatever follows up
    // to the next newline is parsed as a line of its own.
    const std::string overLimit(LineBatcher::maxPending + 1, 'a');
    // In the at-the-limit case, the kept a's join the write line that follows, so that line no
    // longer parses and only the read comes out. In the last case only the pending tail counts
    // against the limit, not the complete line before it.
    const Case cases[] = {
        {"one batch per chunk, in order",
         {"ready\n" + write + "\n" + read + "\n"},
         {nlohmann::json::array({wrote, readIt})}},
        {"a split line waits for its end",
         {write + "\n" + read.substr(0, 30), read.substr(30, 40), read.substr(70) + "\n"},
         {nlohmann::json::array({wrote}), std::nullopt, nlohmann::json::array({readIt})}},
        {"no newline, no event", {write}, {std::nullopt}},
        {"lines without events", {"ready\n\n{}\nnot json\n" + write.substr(1) + "\n"}, {std::nullopt}},
        {"a line that is not UTF-8 is skipped alone",
         {write.substr(0, write.size() - 1) + ",\"x\":\"\xc3\"}\n" + read + "\n"},
         {nlohmann::json::array({readIt})}},
        {"an unfinished line over the limit is dropped; its rest is a line of its own",
         {overLimit, write + "\n"},
         {std::nullopt, nlohmann::json::array({wrote})}},
        {"one at the limit is kept",
         {std::string(LineBatcher::maxPending, 'a'), write + "\n" + read + "\n"},
         {std::nullopt, nlohmann::json::array({readIt})}},
        {"the limit counts what is left after the complete lines",
         {write + "\n" + overLimit, write + "\n"},
         {nlohmann::json::array({wrote}), nlohmann::json::array({wrote})}},
    };
    // A new batcher per case, so pending bytes of one case never join the next; chunk i is checked
    // against batch i.
    for (const Case& c : cases) {
        LineBatcher batcher;
        for (std::size_t i = 0; i < c.chunks.size(); ++i)
            EXPECT_EQ(batcher.take(c.chunks[i]), c.batches[i]) << c.name << ", chunk " << i;
    }
}

TEST(LineBatcherTest, TheFirstLineMeansReady) {
    LineBatcher batcher;
    // Without its newline the first line is still pending, so sawLine stays false until the
    // newline arrives, even though "ready" is no event.
    batcher.take("ready");
    EXPECT_FALSE(batcher.sawLine());
    batcher.take("\n");
    EXPECT_TRUE(batcher.sawLine());
}

} // namespace
} // namespace mulvo
