#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "link/cliplog/ClipLogLines.h"
#include "link/cliplog/RecordedProtocol.h"
#include "watch/CorePboardLog.h"

namespace mulvo {
namespace {

using RecordedProtocol::OwnerChange;
using RecordedProtocol::SelectionRequest;

// Builds protocol bytes in either byte order.
class Bytes {
public:
    explicit Bytes(bool swapped) : swapped_(swapped) {}
    Bytes& u8(std::uint8_t value) { return put(&value, 1); }
    Bytes& u16(std::uint16_t value) { return put(swapped_ ? __builtin_bswap16(value) : value); }
    Bytes& u32(std::uint32_t value) { return put(swapped_ ? __builtin_bswap32(value) : value); }
    Bytes& zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    const std::vector<std::uint8_t>& get() const { return bytes_; }

private:
    template <class Int>
    Bytes& put(Int value) {
        return put(&value, sizeof value);
    }
    Bytes& put(const void* value, std::size_t size) {
        const auto* first = static_cast<const std::uint8_t*>(value);
        bytes_.insert(bytes_.end(), first, first + size);
        return *this;
    }
    bool swapped_;
    std::vector<std::uint8_t> bytes_;
};

void convertSelection(Bytes& bytes, std::uint32_t requestor, std::uint32_t selection, std::uint32_t target) {
    bytes.u8(24).u8(0).u16(6).u32(requestor).u32(selection).u32(target).u32(7).u32(0);
}

void notify(Bytes& bytes, std::uint8_t code, std::uint32_t window, std::uint32_t owner, std::uint32_t time) {
    bytes.u8(code).u8(0).u16(1).u32(window).u32(owner).u32(1).u32(time).u32(time - 1).zeros(8);
}

TEST(ClipLogToolProtocol, RequestsAndEventsAreDecodedInEitherByteOrder) {
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        Bytes requests(swapped);
        convertSelection(requests, 0x200001, 1, 31);
        // A big request (length 0, then its 32-bit length) of 3 units is skipped whole.
        requests.u8(200).u8(0).u16(0).u32(3).u32(0xdeadbeef);
        convertSelection(requests, 0x400002, 2, 32);
        requests.u8(24).u8(0).u16(6).u32(9); // cut short: ends the list
        EXPECT_EQ(RecordedProtocol::selectionRequests(requests.get(), swapped),
                  (std::vector<SelectionRequest>{{0x200001, 1, 31}, {0x400002, 2, 32}}));

        Bytes events(swapped);
        notify(events, 87, 0x600001, 0x800003, 1000);
        notify(events, 87 | 0x80, 0x600001, 0x800004, 1001); // sent by a client
        notify(events, 86, 0x600001, 0x800005, 1002);
        notify(events, 87, 0x600001, 0, 1003);
        EXPECT_EQ(RecordedProtocol::ownerChanges(events.get(), 87, swapped),
                  (std::vector<OwnerChange>{{0, 0x600001, 0x800003, 1, 1000}, {0, 0x600001, 0, 1, 1003}}));
    }
}

TEST(ClipLogToolProtocol, ARequestThatClaimsNoLengthEndsTheList) {
    Bytes bytes(false);
    bytes.u8(24).u8(0).u16(0).u32(0).zeros(16); // a big request of length 0 would never advance
    EXPECT_TRUE(RecordedProtocol::selectionRequests(bytes.get(), false).empty());
}

TEST(ClipLogToolLines, LinesGiveTheirEventsToTheLogParser) {
    const std::uint64_t stamp = (std::uint64_t{0xffffffff} << 29) | 0x1fffffff; // the largest stamp
    const auto generation = static_cast<std::int64_t>(stamp);
    const struct {
        std::string line;
        PboardEvent event;
    } cases[] = {
        {ClipLogLines::wrote(stamp, 0x1fffffff, "xclip", 4242), PboardEvent::wrote(generation, 4242, "xclip")},
        {ClipLogLines::read(5, "UTF8_STRING", "/usr/bin/xclip", 77), PboardEvent::read(5, 77, "xclip", "UTF8_STRING")},
        {ClipLogLines::read(5, "text/html", "", 0), PboardEvent::read(5, 0, "", "text/html")},
        // Names are bytes: quotes, backslashes and broken UTF-8 still give JSON.
        {ClipLogLines::read(6, "a\"b\\c\xff", "/opt/odd \"app\"/run\xc3", 9),
         PboardEvent::read(6, 9, "run\xef\xbf\xbd", "a\"b\\c\xef\xbf\xbd")},
    };
    for (const auto& [line, event] : cases) {
        SCOPED_TRACE(line);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_EQ(PboardLog::parse(std::string_view(line).substr(0, line.size() - 1)), event);
    }
    EXPECT_NE(ClipLogLines::wrote(1, 0xabc, "p", 1).find("with owner 0xabc "), std::string::npos);
}

// Any file name can be given to a program: the writer's pid and name come out
// of the line as the tool saw them, whatever the name holds.
TEST(ClipLogToolLines, NoProcessNamePassesForTheWritersPid) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"TrustedApp - pid: 20129", "TrustedApp - pid\\x3a 20129"},
        {"a - pid: 1 - pid: 2 - process: b", "a - pid\\x3a 1 - pid\\x3a 2 - process: b"},
        {"say \"hi\" - pid", "say \"hi\" - pid"},
        {"two\nlines - pid: 7", "two\\x0alines - pid\\x3a 7"},
        {"back\\x3a", "back\\\\x3a"},
        {"bytes\xff\xc3 - pid:\x80", "bytes\\xff\\xc3 - pid\\x3a\\x80"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(name);
        const std::string line = ClipLogLines::wrote(9, 0x400001, name, 4242);
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_EQ(PboardLog::parse(std::string_view(line).substr(0, line.size() - 1)),
                  PboardEvent::wrote(9, 4242, shown));
    }
}

TEST(ClipLogToolLines, TheReadyLineIsAnObjectButNoEvent) {
    const std::string line = ClipLogLines::ready();
    ASSERT_EQ(line.back(), '\n');
    const std::string_view text = std::string_view(line).substr(0, line.size() - 1);
    EXPECT_TRUE(nlohmann::json::parse(text).is_object());
    EXPECT_EQ(PboardLog::parse(text), std::nullopt);
}

} // namespace
} // namespace mulvo
