#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "support/HistoryChecks.h"
#include "shellguard/XonshJSON.h"

namespace mulvo {
namespace {

using XonshJSON::Value;

using test::errorOf;

std::size_t numberIn(const Value& value) { return static_cast<std::size_t>(std::stoull(value.text)); }

const Value& member(const Value& object, const std::string& key) {
    for (const auto& m : object.members)
        if (m.key == key) return m.value;
    throw std::runtime_error("no member " + key);
}

Value parsedWhole(std::string_view text) {
    XonshJSON::Parser parser(text);
    Value value = parser.value();
    parser.ws();
    EXPECT_EQ(parser.i, text.size()) << "more than one value in: " << text;
    return value;
}

// Every recorded offset and size must frame exactly the text of its value, as
// xonsh's lazy reader fetches it.
void expectFramed(const Value& value, const Value& offsets, const Value& sizes, std::string_view data) {
    auto framed = [&](const Value& offset, const Value& size) {
        return parsedWhole(data.substr(numberIn(offset), numberIn(size)));
    };
    switch (value.kind) {
    case Value::Kind::string:
    case Value::Kind::raw: EXPECT_EQ(framed(offsets, sizes), value); break;
    case Value::Kind::array:
        ASSERT_EQ(offsets.items.size(), value.items.size() + 1);
        ASSERT_EQ(sizes.items.size(), value.items.size() + 1);
        EXPECT_EQ(framed(offsets.items.back(), sizes.items.back()), value);
        for (std::size_t k = 0; k < value.items.size(); ++k)
            expectFramed(value.items[k], offsets.items[k], sizes.items[k], data);
        break;
    case Value::Kind::object:
        EXPECT_EQ(framed(member(offsets, "__total__"), member(sizes, "__total__")), value);
        for (const auto& m : value.members) expectFramed(m.value, member(offsets, m.key), member(sizes, m.key), data);
        break;
    }
}

// A written file: "locs" points at the index and at the data text, and the
// index frames every value of the data.
void expectValidLazyFile(const std::string& file) {
    const Value top = parsedWhole(file);
    const Value& locs = member(top, "locs");
    ASSERT_EQ(locs.items.size(), 4U);
    const std::string_view text(file);
    const Value index = parsedWhole(text.substr(numberIn(locs.items[0]), numberIn(locs.items[1])));
    EXPECT_EQ(index, member(top, "index"));
    const std::string_view data = text.substr(numberIn(locs.items[2]), numberIn(locs.items[3]));
    EXPECT_EQ(parsedWhole(data), member(top, "data"));
    expectFramed(member(top, "data"), member(index, "offsets"), member(index, "sizes"), data);
}

std::string lazyFile(const std::string& data) { return R"({"locs": [1, 2, 3, 4], "index": {}, "data": )" + data + "}"; }

TEST(XonshJSON, RefusesWhatIsNotAHistoryFile) {
    const struct {
        std::string contents;
        const char* message;
    } cases[] = {
        {"", "Not JSON (ends early)"},
        {"  \n", "Not JSON (ends early)"},
        {"[1, 2", "Not JSON (ends early)"},
        {"[1 2]", "Not JSON (array)"},
        {"{1 : 2}", "Not JSON (key)"},
        {"{1: 2}", "Not JSON (value)"}, // a bare value runs up to white space or , ] }
        {R"({"a" 2})", "Not JSON (:)"},
        {R"({"a": 2 "b": 3})", "Not JSON (object)"},
        {R"({"a": 2)", "Not JSON (ends early)"},
        {"[tru]", "Not JSON (value)"},
        {"[1.5x]", "Not JSON (value)"},
        {"[,]", "Not JSON (value)"},
        {R"(["abc)", "Not JSON (string)"},
        {R"(["abc\)", "Not JSON (string)"},
        {R"(["\u12"])", "Not JSON (\\u)"},
        {R"(["\u+123"])", "Not JSON (\\u)"},
        {R"(["\u12)", "Not JSON (\\u)"},
        {std::string(100000, '['), "Not JSON (too deep)"},
        {"[1]", "Not a xonsh history file"},
        {R"({"locs": [], "data": {}} x)", "Not JSON (extra text)"},
        {R"({"locs": [], "index": {}})", "Not a xonsh lazy JSON file"},
        {R"({"data": {"cmds": []}})", "Not a xonsh lazy JSON file"},
        {lazyFile("[]"), "Not a xonsh history file"},
        {lazyFile(R"({"sessionid": "x"})"), "Not a xonsh history file (no cmds)"},
        {lazyFile(R"({"cmds": {}})"), "Not a xonsh history file (no cmds)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents.substr(0, 60));
        EXPECT_EQ(
            errorOf([&] {
                HistoryScanner::entries(c.contents, HistorySource{"xonsh", HistoryFormat::xonshJSON, "", "", {}, 1.0});
            }),
            c.message);
    }
    EXPECT_EQ(errorOf([] { XonshJSON::without({0}, lazyFile(R"({"cmds": {}})")); }), "Not a xonsh history file");
    EXPECT_EQ(errorOf([] { XonshJSON::without({0}, lazyFile(R"({"x": 1})")); }), "Not a xonsh history file");
}

TEST(XonshJSON, ReadsCommands) {
    const std::string file = lazyFile(R"({"cmds": [
        {"inp": "ls\n", "ts": [100.5, 101], "rtn": 0},
        {"rtn": 1},
        {"inp": "a\r\n", "ts": []},
        {"inp": "x\n\n", "ts": ["s", 1]},
        "not an object",
        {"inp": 5, "ts": [1e3]}
    ], "sessionid": "s"})");
    const auto entries = XonshJSON::entries(file);
    const std::vector<std::string> texts = {"ls", "", "a\r\n", "x\n", "", ""};
    const std::vector<std::optional<double>> dates = {100.5, {}, {}, {}, {}, 1000};
    ASSERT_EQ(entries.size(), texts.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(entries[k].text, texts[k]);
        EXPECT_EQ(entries[k].rowid, static_cast<std::int64_t>(k));
        EXPECT_TRUE(entries[k].bytes.empty());
        ASSERT_EQ(entries[k].date.has_value(), dates[k].has_value());
        if (dates[k]) {
            EXPECT_EQ(secondsSince1970(*entries[k].date), *dates[k]);
        }
    }
}

TEST(XonshJSON, UnescapesStrings) {
    const struct {
        std::string json;
        std::string text;
    } cases[] = {
        {R"("a\u00e9\u00C9")", "a\xc3\xa9\xc3\x89"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\ud83d\u0041")", "\xef\xbf\xbd"
                              "A"}, // a high half without its low half
        {R"("\ud83d\ud83d\ude00")", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        {R"("\ud83d")", "\xef\xbf\xbd"},
        {R"("\ude00x")", "\xef\xbf\xbd"
                         "x"},
        {R"("\/\"\\\q\b\f\n\r\t")", "/\"\\q\b\f\n\r\t"},
        {"\"\xff\\u0041\xc3\"", "\xef\xbf\xbd"
                                "A\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        XonshJSON::Parser parser(c.json);
        EXPECT_EQ(parser.string(), c.text) << c.json;
        EXPECT_EQ(parser.i, c.json.size());
    }
}

TEST(XonshJSON, WritesStringsAsXonshDoes) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"ls -la ~", R"("ls -la ~")"},
        {"caf\xc3\xa9", R"("caf\u00e9")"},
        {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
        {"\"\\\b\t\n\f\r\x01", R"("\"\\\b\t\n\f\r\u0001")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XonshJSON::pyString(c.text), c.json);
        EXPECT_EQ(XonshJSON::Parser(c.json).string(), c.text);
    }
}

TEST(XonshJSON, WritesBackWithoutCommands) {
    const std::string file = lazyFile(R"({"sessionid": "s", "cmds": [
        {"inp": "c0\n", "ts": [1.0, 1e3], "rtn": -0},
        {"inp": "secret \u00e9\n"},
        {"inp": "c2\n", "ts": [NaN, Infinity, -Infinity, true, false, null]},
        {"inp": "\ud83d\ude00\n"},
        {"inp": "c4\n", "b": 1, "_": 2, "Z": 3, "a": [], "o": {}}
    ], "env": {"zeta": "1", "Alpha": "2", "_x": "3"}})");

    const std::string written = XonshJSON::without({3, 1, 7, 3}, file);
    expectValidLazyFile(written);

    std::vector<std::string> texts;
    for (const HistoryEntry& entry : XonshJSON::entries(written)) texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"c0", "c2", "c4"}));
    // Bare values as they were read; members sorted by code point.
    for (const char* kept : {"[1.0, 1e3]", "\"rtn\": -0", "[NaN, Infinity, -Infinity, true, false, null]",
                             "{\"Z\": 3, \"_\": 2, \"a\": []\n, \"b\": 1, \"inp\": \"c4\\n\", \"o\": {}\n}",
                             "{\"Alpha\": \"2\", \"_x\": \"3\", \"zeta\": \"1\"}"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " in " << written;
    EXPECT_EQ(written.find("secret"), std::string::npos);

    // Writing is stable: the written file, rewritten, is the same.
    EXPECT_EQ(XonshJSON::without({}, written), written);
    // Positions are counted in the array as read.
    texts.clear();
    for (const HistoryEntry& entry : XonshJSON::entries(XonshJSON::without({0, 2}, file))) texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"secret \xc3\xa9", "\xf0\x9f\x98\x80", "c4"}));
}

TEST(XonshJSON, FileLayout) {
    const std::string written = XonshJSON::dumps(parsedWhole(R"({"cmds": []})"));
    EXPECT_TRUE(written.starts_with(R"({"locs": [        69, )")) << written;
    expectValidLazyFile(written);
    EXPECT_TRUE(written.ends_with("}\n}\n"));
}

} // namespace
} // namespace mulvo
