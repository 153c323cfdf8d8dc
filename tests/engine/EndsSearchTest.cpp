#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/EndsSearch.h"

// Every occurrence from every offset, as find gives it: at the text's first and
// last bytes, in and across a step of sixteen, cut short by the end, with the
// needle's ends but not its middle, overlapping itself, and in another case.
TEST(EndsSearch, FindsWhatFindFinds) {
    const std::string filler = "x-a:tokey/apikeq";
    std::string texts[] = {
        "",
        "a",
        "api-key",
        "api-ke",
        "-token -token",
        "API-KEY api-key",
        "://",
        "a:/ :// ::// :/",
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        "ay ay",
    };
    for (std::string& text : texts) {
        for (const std::string_view needle :
             {std::string_view("api-key"), std::string_view("-token"), std::string_view("://"), std::string_view("aa"),
              std::string_view("ay"), std::string_view("a"), std::string_view("")}) {
            // The same text at each place of a long one: at every offset into a step.
            for (std::size_t before = 0; before <= 33; before += 3) {
                std::string wide;
                while (wide.size() < before) wide += filler;
                wide.resize(before);
                wide += text;
                for (std::size_t from = 0; from <= wide.size() + 1; ++from)
                    EXPECT_EQ(mulvo::findByEnds(wide, needle, from), std::string_view(wide).find(needle, from))
                        << wide << " / " << needle << " / " << from;
            }
        }
    }
}
