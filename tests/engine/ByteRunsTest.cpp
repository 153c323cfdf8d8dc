#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/ByteRuns.h"

// The stop found at every place in and after a step of eight, before and past
// `to`, and none where the run goes on to `to`: as a byte at a time finds it.
TEST(ByteRuns, FirstStopIsTheFirstStopByteBeforeTheEnd) {
    std::array<bool, 256> stops{};
    stops[static_cast<unsigned char>(' ')] = true;
    stops[0xC3] = true;
    for (std::size_t size = 0; size <= 20; ++size) {
        for (std::size_t stop = 0; stop <= size; ++stop) {
            for (const char byte : {' ', '\xC3'}) {
                std::string text(size, 'x');
                if (stop < size) text[stop] = byte;
                text += " tail";
                for (std::size_t from = 0; from <= size; ++from) {
                    const std::size_t expected = stop >= from && stop < size ? stop : size;
                    EXPECT_EQ(mulvo::firstStop(stops, text, from, size), expected)
                        << size << " " << stop << " " << from;
                }
            }
        }
    }
}

// Every occurrence from every offset, as find gives it: at the text's start and
// end, cut short by the end, overlapping itself, for short and long needles.
TEST(ByteRuns, FindLiteralFindsWhatFindFinds) {
    const std::string_view longNeedle = "untrusted comment: ";
    const std::string texts[] = {
        "",
        "untrusted comment: x",
        "x untrusted comment: ",
        "x untrusted comment:",
        "untrusted comment: untrusted comment: ",
        "UNTRUSTED COMMENT: untrusted",
        "prvprv xprv pr",
        "aaaaaaaaaaaaaaaaaaaa",
    };
    for (const std::string& text : texts) {
        for (const std::string_view needle : {longNeedle, std::string_view("prv"), std::string_view("aaaaaaaaa")}) {
            for (std::size_t from = 0; from <= text.size() + 1; ++from)
                EXPECT_EQ(mulvo::findLiteral(text, needle, from), std::string_view(text).find(needle, from))
                    << text << " / " << needle << " / " << from;
        }
    }
}
