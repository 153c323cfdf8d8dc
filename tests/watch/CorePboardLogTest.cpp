/*
 * Tests parsing of single JSON log lines into pasteboard events, the reduction of an executable
 * path to its outermost app bundle, and the clipboard reader tables. A write takes generation, pid
 * and process name from its message text alone. A read takes generation and flavor from the
 * message, and pid and process from the line's own fields. When those fields are absent, mistyped
 * or out of range, it falls back to pid 0 and an empty name.
 */
#include "watch/CorePboardLog.h"

#include <gtest/gtest.h>

namespace mulvo {
namespace {

using Event = std::optional<PboardEvent>;

// Every expected write below takes 42, 812 and "xclip" from this message.
constexpr std::string_view written = "general has new generation 42 with owner 0x1a00001 - process: xclip - pid: 812";
constexpr std::string_view copyData = "CopyData('Apple CFPasteboard general' gen: 42 item: 0 flavor: 'UTF8_STRING')";

TEST(PboardLogTest, Lines) {
    struct Case {
        std::string line;
        Event event;
    };
    // Both prefixes leave the object open, so each case closes it with } or appends more fields.
    const std::string write = std::string(R"({"eventMessage":")") + std::string(written) + "\"";
    const std::string read = std::string(R"({"eventMessage":")") + std::string(copyData) + "\"";
    // In the read cases, processID counts only as a JSON integer that fits: a string or 4294967296
    // give 0, while -7 is kept. The cases also show that gen -0 reads as 0 but -1 is rejected, a
    // leading space or any non-object is rejected, and a flavor that is not valid UTF-8 rejects
    // the line.
    const Case cases[] = {
        {write + "}", PboardEvent::wrote(42, 812, "xclip")},
        // A write names its owner in the message; the line's own fields are ignored.
        {write + R"(,"processImagePath":"/usr/bin/other","processID":5})", PboardEvent::wrote(42, 812, "xclip")},
        {read + R"(,"processImagePath":"/usr/bin/xclip","processID":900})",
         PboardEvent::read(42, 900, "xclip", "UTF8_STRING")},
        {read + "}", PboardEvent::read(42, 0, "", "UTF8_STRING")},
        {read + R"(,"processID":"900"})", PboardEvent::read(42, 0, "", "UTF8_STRING")},
        {read + R"(,"processID":4294967296})", PboardEvent::read(42, 0, "", "UTF8_STRING")},
        {read + R"(,"processID":-7})", PboardEvent::read(42, -7, "", "UTF8_STRING")},
        {read + R"(,"processImagePath":7})", PboardEvent::read(42, 0, "", "UTF8_STRING")},
        {R"({"eventMessage":"CopyData('Apple CFPasteboard general' gen: -0 item: 0 flavor: ''"})",
         PboardEvent::read(0, 0, "", "")},
        {R"({"eventMessage":"CopyData('Apple CFPasteboard general' gen: -1 item: 0 flavor: 'a'"})", std::nullopt},
        // Too large for its field: not a write, and no read either.
        {R"({"eventMessage":"general has new generation 99999999999999999999 with owner 0x1 - process: a - pid: 1"})",
         std::nullopt},
        {R"({"eventMessage":"general has new generation 1 with owner 0x1 - process: a - pid: 4294967296"})",
         std::nullopt},
        {" " + write + "}", std::nullopt},
        {"", std::nullopt},
        {"{", std::nullopt},
        {"[1]", std::nullopt},
        {R"({"eventMessage":7})", std::nullopt},
        {R"({"message":"x"})", std::nullopt},
        {R"({"eventMessage":"something else on the clipboard"})", std::nullopt},
        {"{\"eventMessage\":\"CopyData('Apple CFPasteboard general' gen: 1 item: 0 flavor: '\xff')\"}", std::nullopt},
    };
    // Each line is parsed on its own, and the line is printed on failure.
    for (const Case& c : cases) EXPECT_EQ(PboardLog::parse(c.line), c.event) << c.line;
}

TEST(PboardLogTest, AppPath) {
    // A bundle suffix is matched in any case and returned as .app. The first bundle in the path
    // wins, so a nested bundle resolves to its outer one.
    EXPECT_EQ(PboardLog::appPath("/Applications/Foo.App/Contents/MacOS/Foo"), "/Applications/Foo.app");
    EXPECT_EQ(PboardLog::appPath("/Applications/A.app/Contents/B.app/Contents/MacOS/B"), "/Applications/A.app");
    EXPECT_EQ(PboardLog::appPath("/usr/bin/xclip"), std::nullopt);
    // A path ending in .app alone does not yield a bundle here.
    EXPECT_EQ(PboardLog::appPath("/opt/x.app"), std::nullopt);
}

TEST(ClipboardReadersTest, Tables) {
    // An identity with the alias klipper honours the marker, while one known only by this bundle
    // ID does not.
    AppIdentity klipper;
    klipper.aliases = {"klipper"};
    EXPECT_TRUE(ClipboardReaders::honoursMarker(klipper));
    AppIdentity copyq;
    copyq.bundleID = "com.github.hluk.copyq";
    EXPECT_FALSE(ClipboardReaders::honoursMarker(copyq));
    EXPECT_TRUE(ClipboardReaders::isSystem("gsd-clipboard"));
    EXPECT_TRUE(ClipboardReaders::isSystem("pboard"));
    // isSystem is case-sensitive: pboard matches, Pboard does not.
    EXPECT_FALSE(ClipboardReaders::isSystem("Pboard"));
}

} // namespace
} // namespace mulvo
