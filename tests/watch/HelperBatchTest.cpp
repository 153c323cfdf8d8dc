/*
 * Tests decodeBatch, which turns a JSON array of compact event objects from the link service into
 * pasteboard events. Each object is judged alone: "t":"w" makes a write, and any other or missing
 * t makes a read. An object with a missing or mistyped g, pid or p is dropped while its neighbours
 * keep their order. Only input that is not an array of objects yields nullopt.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "watch/CorePboardLog.h"
#include "watch/Helper.h"

namespace mulvo {
namespace {

using Events = std::vector<PboardEvent>;

TEST(HelperBatch, ObjectsBecomeEventsAndABadOneIsSkippedAlone) {
    struct Case {
        const char* batch;
        std::optional<Events> events;
    };
    // The read that results whenever t is not exactly "w" and f is absent or not a string.
    const PboardEvent bare = PboardEvent::read(5, 3, "x", "");
    // g must be integral and fit a signed 64-bit value: 5.0 passes, but 5.5 and
    // 18446744073709551615 do not. pid must be numeric; 3.9 gives 3, and a value too large gives 0
    // rather than dropping the object.
    const Case cases[] = {
        {R"([{"t":"w","g":5,"pid":3,"p":"x","f":"F"}])", Events{PboardEvent::wrote(5, 3, "x")}},
        {R"([{"t":"r","g":5,"pid":3,"p":"x"}])", Events{bare}},
        {R"([{"g":5,"pid":3,"p":"x","f":"F"}])", Events{PboardEvent::read(5, 3, "x", "F")}},
        {R"([{"t":"W","g":5,"pid":3,"p":"x"},{"t":7,"g":5,"pid":3,"p":"x"},{"t":"r","g":5,"pid":3,"p":"x","f":1}])",
         Events{bare, bare, bare}},
        // The bad object goes; the others stay, in order.
        {R"([{"t":"w","g":1,"pid":3,"p":"a"},{"g":5,"pid":"3","p":"x"},{"t":"w","g":2,"pid":3,"p":"b"}])",
         Events{PboardEvent::wrote(1, 3, "a"), PboardEvent::wrote(2, 3, "b")}},
        {R"([{"pid":3,"p":"x"},{"g":"5","pid":3,"p":"x"},{"g":5.5,"pid":3,"p":"x"},{"g":5,"p":"x"},)"
         R"({"g":5,"pid":3},{"g":5,"pid":3,"p":null},{"g":18446744073709551615,"pid":3,"p":"x"},{}])",
         Events{}},
        {R"([{"g":5.0,"pid":3.9,"p":"x","extra":true}])", Events{bare}},
        {R"([{"g":-2,"pid":4294967296,"p":"x"}])", Events{PboardEvent::read(-2, 0, "x", "")}},
        {R"([{"g":9223372036854775807,"pid":-1,"p":""}])", Events{PboardEvent::read(9223372036854775807, -1, "", "")}},
        {"[]", Events{}},
        // Not an array of objects: nothing at all.
        {R"({"g":5,"pid":3,"p":"x"})", std::nullopt},
        {R"([{"g":5,"pid":3,"p":"x"},1])", std::nullopt},
        {R"("[]")", std::nullopt},
        {"null", std::nullopt},
    };
    // parse would throw on malformed JSON, so every batch here is well-formed and only its shape
    // is under test.
    for (const Case& c : cases) EXPECT_EQ(decodeBatch(nlohmann::json::parse(c.batch)), c.events) << c.batch;
}

} // namespace
} // namespace mulvo
