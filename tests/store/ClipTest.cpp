#include "store/ClipJson.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace mulvo {
namespace {

const nlohmann::json minimal = {
    {"id", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}, {"date", 1700000000.25}, {"kind", "text"}};

nlohmann::json with(nlohmann::json object, const std::string& name, nlohmann::json value) {
    object[name] = std::move(value);
    return object;
}

nlohmann::json without(nlohmann::json object, const std::string& name) {
    object.erase(name);
    return object;
}

TEST(ClipJson, FullClipRoundTripsWithTheSameFieldsAndDate) {
    Clip clip{.id = Uuid::random(),
              .date = dateFromSeconds(1712345678.123456789),
              .kind = ClipKind::image,
              .text = "caption",
              .image = SharedBytes(std::string("\x89PNG\r\n\x1a\n\0\xff", 10)),
              .secretKind = "API key",
              .masked = "sk-\u2022\u2022\u2022",
              .source = AppRef{"Terminal", "org.gnome.Terminal"},
              .pinned = true,
              .readers = {{AppRef{"Reader", std::nullopt}, dateFromSeconds(1712345680.5), true}},
              .cleared = true,
              .pastes = 7,
              .putBack = true,
              .mixed = true,
              .once = true,
              .fingerprint = "abc"};
    const std::string encoded = ClipJson::encodeList({clip, clip});
    const auto decoded = ClipJson::decodeList(encoded);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->clips.size(), 2u);
    EXPECT_EQ(decoded->clips[0], clip);
    EXPECT_EQ(decoded->clips[0].date, clip.date);

    const nlohmann::json object = nlohmann::json::parse(encoded)[0];
    EXPECT_EQ(object["id"], clip.id.string());
    EXPECT_EQ(object["kind"], "image");
    EXPECT_EQ(object["image"], "iVBORw0KGgoA/w==");
    EXPECT_EQ(object["source"], nlohmann::json({{"name", "Terminal"}, {"bundleID", "org.gnome.Terminal"}}));
    EXPECT_EQ(object["readers"][0]["app"], nlohmann::json({{"name", "Reader"}}));
}

TEST(ClipJson, BareClipWritesOnlyTheAlwaysPresentMembers) {
    const Clip clip = ClipJson::decodeClip(minimal);
    EXPECT_EQ(clip, (Clip{.id = clip.id, .date = dateFromSeconds(1700000000.25), .kind = ClipKind::text}));
    EXPECT_EQ(clip.id.string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    const nlohmann::json written = ClipJson::encodeWithoutImage(clip);
    std::vector<std::string> names;
    for (const auto& [name, value] : written.items()) names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cleared", "date", "id", "kind", "mixed", "once", "pastes", "pinned",
                                               "readers"}));
    EXPECT_EQ(written["readers"], nlohmann::json::array());
    EXPECT_EQ(ClipJson::encodeList({clip}).find("image"), std::string::npos);
}

TEST(ClipJson, AbsentAndNullReadAsDefaults) {
    nlohmann::json object = minimal;
    for (const char* name : {"text", "image", "secretKind", "masked", "source", "pinned", "readers", "cleared",
                             "pastes", "putBack", "mixed", "once", "fingerprint"})
        object[name] = nullptr;
    object["unknownMember"] = {1, 2};
    EXPECT_EQ(ClipJson::decodeClip(object), ClipJson::decodeClip(minimal));
    EXPECT_EQ(ClipJson::decodeClip(with(minimal, "id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f")).id,
              ClipJson::decodeClip(minimal).id);
}

TEST(ClipJson, WrongTypesMissingMembersAndUnknownKindsAreErrors) {
    const std::vector<nlohmann::json> bad = {
        without(minimal, "id"),
        without(minimal, "date"),
        without(minimal, "kind"),
        with(minimal, "id", "not-a-uuid"),
        with(minimal, "id", "E621E1F8C36C495A93FC0C247A3E6E5F"),
        with(minimal, "kind", "video"),
        with(minimal, "date", "1700000000"),
        with(minimal, "pinned", "true"),
        with(minimal, "putBack", 1),
        with(minimal, "text", 12),
        with(minimal, "image", "not base64!"),
        with(minimal, "pastes", 1.5),
        with(minimal, "readers", nlohmann::json::object()),
        with(minimal, "readers", nlohmann::json::array({{{"app", {{"name", "A"}}}, {"date", 1.0}}})),
        with(minimal, "source", {{"bundleID", "x"}}),
        nlohmann::json::array(),
    };
    for (const nlohmann::json& object : bad)
        EXPECT_THROW(ClipJson::decodeClip(object), ClipJson::DecodeError) << object;
}

TEST(ClipJson, AnUndecodableRecordIsDroppedAndTheOthersKept) {
    const nlohmann::json list = {minimal, with(minimal, "kind", "video"), with(minimal, "pinned", true), 42};
    const auto decoded = ClipJson::decodeList(list.dump());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->dropped, 2u);
    ASSERT_EQ(decoded->clips.size(), 2u);
    EXPECT_TRUE(decoded->clips[1].pinned);

    EXPECT_FALSE(ClipJson::decodeList("{}"));
    EXPECT_FALSE(ClipJson::decodeList("[{\"id\":"));
    EXPECT_EQ(ClipJson::decodeList("[]")->clips.size(), 0u);
}

// The list is lexed by simdjson and falls back to nlohmann where simdjson
// stops; either way it must read as nlohmann parses it.
TEST(ClipJson, ListTextReadsAsNlohmannParsesIt) {
    const std::string id = R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":1,)";
    const struct {
        std::string text;
        std::optional<std::size_t> kept; // absent: not a list
        std::size_t dropped;
    } cases[] = {
        {"[{" + id + R"("kind":"video","kind":"text"}])", 1, 0},
        {"[{" + id + R"("kind":"text","k\u0069nd":"video"}])", 0, 1},
        {"[{" + id + R"("kind":"image","image":"iVBORw0KGgoA\/w=="}])", 1, 0},
        {"[{" + id + R"("kind":"image","image":"iVBORw0KGgoA\/w=\u003d"}])", 1, 0},
        {"[{" + id + R"("kind":"image","image":"iVBORw0KGgoA\/w==\n"}])", 0, 1},
        {"[{" + id + R"("kind":"text","pastes":18446744073709551616}])", 0, 1},
        {"[{" + id + R"("kind":"text","later":[-18446744073709551616,1e19]}])", 1, 0},
        {"[{" + id + R"("kind":"text","later":)" + std::string(2000, '[') + std::string(2000, ']') + "}]", 1, 0},
        {"\xEF\xBB\xBF[{" + id + R"("kind":"text"}])", 1, 0},
        {"[{" + id + R"("kind":"text"},"a":1}])", std::nullopt, 0},
        {"[{" + id + R"("kind":"text","later":["a":1}]}])", std::nullopt, 0},
        {"[{" + id + R"("kind":"text"}] [])", std::nullopt, 0},
        // Records are told apart by brackets, braces and commas outside strings.
        {" [ {" + id + R"("kind":"text","text":"a],\"}{[\\"}, 7 ,{)" + id + R"("kind":"link"} ]  )", 2, 1},
        {"[{" + id + R"("kind":"text"},"x\",]"])", 1, 1},
        {"[{" + id + R"("kind":"text"},])", std::nullopt, 0},
        {"[,]", std::nullopt, 0},
        {"[1 2]", std::nullopt, 0},
        {"[}", std::nullopt, 0},
        {"[{]", std::nullopt, 0},
        {"[1]x", std::nullopt, 0},
        {"\xEF\xBB[]", std::nullopt, 0},
        {"[\"unclosed]", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto decoded = ClipJson::decodeList(c.text);
        ASSERT_EQ(decoded.has_value(), c.kept.has_value()) << c.text;
        // Read in pieces, as from a file, the text reads the same.
        for (std::size_t pieceSize : {1, 2, 5}) {
            ClipJson::ListDecoder decoder;
            for (std::size_t at = 0; at < c.text.size(); at += pieceSize)
                decoder.add(std::string_view(c.text).substr(at, pieceSize));
            const auto inPieces = decoder.finish();
            ASSERT_EQ(inPieces.has_value(), c.kept.has_value()) << c.text << " in pieces of " << pieceSize;
            if (inPieces) {
                EXPECT_EQ(inPieces->clips, decoded->clips);
            }
        }
        if (!decoded) continue;
        EXPECT_EQ(decoded->clips.size(), *c.kept) << c.text;
        EXPECT_EQ(decoded->dropped, c.dropped) << c.text;
        for (const Clip& clip : decoded->clips) {
            if (clip.image) {
                EXPECT_EQ(clip.image->view(), std::string_view("\x89PNG\r\n\x1a\n\0\xff", 10));
            }
            if (clip.text) {
                EXPECT_EQ(*clip.text, "a],\"}{[\\");
            }
        }
    }
}

TEST(ClipJson, ALargeListEncodesInPiecesAndReadsBack) {
    std::vector<Clip> clips;
    for (int i = 0; i < 3; ++i) {
        std::string bytes(2'500'000 + static_cast<std::size_t>(i), '\0');
        for (std::size_t j = 0; j < bytes.size(); ++j)
            bytes[j] = static_cast<char>(j * 7 + static_cast<std::size_t>(i));
        clips.push_back(Clip{.id = Uuid::random(), .date = dateFromSeconds(i), .kind = ClipKind::image});
        clips.back().image = SharedBytes(std::move(bytes));
        clips.push_back(Clip{.id = Uuid::random(), .date = dateFromSeconds(i), .kind = ClipKind::text});
        clips.back().text = std::string(300'000, '"') + "\n\\";
    }
    std::vector<std::size_t> pieces;
    ClipJson::ListDecoder decoder;
    ClipJson::encodeList(clips, [&](std::string_view piece) {
        pieces.push_back(piece.size());
        decoder.add(piece);
    });
    EXPECT_GT(pieces.size(), 6u);
    EXPECT_LT(*std::max_element(pieces.begin(), pieces.end()), 2u << 20) << "no piece much over a megabyte";
    const auto decoded = decoder.finish();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->clips, clips);
}

Clip clipOf(ClipKind kind, std::optional<std::string> text) {
    return Clip{.id = Uuid::random(), .date = dateFromSeconds(0), .kind = kind, .text = std::move(text)};
}

TEST(Clip, Title) {
    const std::string long300(300, 'x');
    const struct {
        ClipKind kind;
        std::optional<std::string> text;
        std::string title;
    } cases[] = {
        {ClipKind::text, "  hello world \t", "hello world"},
        {ClipKind::text, "\n\nabc\ndef", "abc"},
        {ClipKind::link, "\r\n\u2028https://example.org\u2029", "https://example.org"},
        {ClipKind::text, long300, std::string(200, 'x')},
        {ClipKind::text, std::string(199, 'a') + "e\u0301zz", std::string(199, 'a') + "e\u0301"},
        {ClipKind::text, "", ""},
        {ClipKind::text, std::nullopt, ""},
        {ClipKind::text, " \u3000\t\nwords later", ""},
        {ClipKind::image, std::nullopt, "Image"},
        {ClipKind::file, "/a/b.txt", "b.txt"},
        {ClipKind::file, "/a/b.txt\n/c/d.pdf", "b.txt and 1 more"},
        {ClipKind::file, "/a/b.txt\n\n/c/d.pdf\n/e/f/", "b.txt and 2 more"},
        {ClipKind::file, std::nullopt, "File"},
    };
    for (const auto& c : cases) EXPECT_EQ(clipOf(c.kind, c.text).title(), c.title) << c.text.value_or("<none>");

    Clip secret = clipOf(ClipKind::text, "ghp_abcdef");
    secret.secretKind = "GitHub token";
    EXPECT_EQ(secret.title(), "GitHub token");
}

TEST(Clip, SearchableNeverHoldsASecretsText) {
    Clip secret = clipOf(ClipKind::text, "sk-live-SECRETVALUE");
    secret.secretKind = "API key";
    secret.source = AppRef{"Terminal", std::nullopt};
    EXPECT_EQ(secret.searchable(), "api key terminal secret");
    secret.source.reset();
    EXPECT_EQ(secret.searchable(), "api key secret");

    Clip image = clipOf(ClipKind::image, std::nullopt);
    image.source = AppRef{"Preview", std::nullopt};
    EXPECT_EQ(image.searchable(), "preview image");
    EXPECT_EQ(clipOf(ClipKind::text, "Hello ÄÖ WORLD").searchable(), "hello äö world");
    EXPECT_EQ(clipOf(ClipKind::text, "STRASSE İ").searchable(), "strasse i\u0307");
}

} // namespace
} // namespace mulvo
