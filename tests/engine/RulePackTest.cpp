#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/RulePack.h"
#include "engine/SecretScanner.h"
#include "support/TempFolder.h"
#include "support/Paths.h"

using mulvo::SecretRule;
using mulvo::SecretScanner;
namespace RulePack = mulvo::RulePack;

namespace {

const std::string json = R"json([
    {"id":"one","kind":"One key","regex":"x(\\d+)","keywords":["x","y"],"group":1,
     "minEntropy":3.5,"source":"here","alsoKeywords":[["p","q"],[]]},
    {"id":"two","kind":"Two","regex":"b","keywords":[],"group":-2,"source":"there"}
])json";

void write(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(RulePack, GivesBackTheRulesOfTheShippedFile) {
    const std::string shipped = mulvo::test::fileBytes(mulvo::test::sourcePath("resources/rules.json"));
    const std::vector<SecretRule> rules = SecretScanner::parseRules(shipped);
    EXPECT_EQ(RulePack::decode(RulePack::encode(rules, shipped), shipped), rules);

    const std::vector<SecretRule> small = SecretScanner::parseRules(json);
    EXPECT_EQ(RulePack::decode(RulePack::encode(small, json), json), small); // negative group, no entropy, empty lists
}

TEST(RulePack, FingerprintIsTheSameFedInAnyPieces) {
    std::string text;
    for (std::size_t i = 0; i < 300; ++i) text += static_cast<char>(i * 7 % 251);
    const std::uint64_t whole = RulePack::fingerprint(text);
    for (const std::size_t piece : {1, 5, 31, 32, 33, 64, 100, 299}) {
        RulePack::Fingerprint print;
        for (std::size_t at = 0; at < text.size(); at += piece) print.add(std::string_view(text).substr(at, piece));
        EXPECT_EQ(print.digest(), whole) << "pieces of " << piece;
    }
    // The tail is padded with zeroes: the size tells a zero byte more.
    EXPECT_NE(RulePack::fingerprint(text + '\0'), whole);
    EXPECT_NE(RulePack::fingerprint(""), RulePack::fingerprint(std::string(1, '\0')));
}

TEST(RulePack, RefusesAStaleOrDamagedPack) {
    const std::string pack = RulePack::encode(SecretScanner::parseRules(json), json);
    std::string edited = json;
    edited[edited.find("here")] = 'H';
    EXPECT_FALSE(RulePack::decode(pack, edited)) << "same size, other text";
    EXPECT_FALSE(RulePack::decode(pack, json + " ")) << "other size";
    EXPECT_FALSE(RulePack::decode(pack + "x", json)) << "bytes after the rules";
    for (std::size_t cut = 0; cut < pack.size(); ++cut)
        EXPECT_FALSE(RulePack::decode(pack.substr(0, cut), json)) << "cut at " << cut;

    std::string version = pack;
    ++version[12]; // the word after the magic text
    EXPECT_FALSE(RulePack::decode(version, json));
    std::string huge = pack;
    huge.replace(12 + 4 + 16, 4, "\xff\xff\xff\x7f"); // a rule count the bytes cannot hold
    EXPECT_FALSE(RulePack::decode(huge, json));
}

TEST(RulePack, RefusesAPackWhoseOffsetsPointAstray) {
    const std::string pack = RulePack::encode(SecretScanner::parseRules(json), json);
    const auto word = [&](std::size_t at) {
        std::uint64_t value = 0;
        std::memcpy(&value, pack.data() + at, sizeof value);
        return value;
    };
    // The header: four sections (serial, further lists, records, automaton) as
    // offset and size from byte 40, then what the build numbered the trie's
    // words by; per rule a record of 48 bytes: id, kind and
    // regex as offset and size, then where its further keyword lists start.
    const std::uint64_t serialSize = word(48), further = word(56), furtherSize = word(64), records = word(72),
                        automaton = word(88), automatonSize = word(96);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint64_t value;
        std::size_t width = 8;
    };
    const Case cases[] = {
        {"made by a build with other detector markers", 104, 0},
        {"serial section past the end", 40, pack.size() + 1},
        {"serial section longer than the pack", 48, std::uint64_t{1} << 63},
        {"records for fewer rules", 80, 48},
        {"automaton not at the end", 96, automatonSize - 4},
        {"automaton misaligned", 88, automaton + 1},
        {"id past the serial section", records, serialSize, 4},
        {"regex longer than the serial section", records + 20, 0xffffffff, 4},
        {"further lists past their section", records + 24, furtherSize + 1, 4},
        {"more further lists than bytes", further + (word(records + 24) & 0xffffffff), 0x7fffffff, 4},
        {"more trie states than bytes", automaton + 4, 0x7fffffff, 4},
    };
    for (const Case& c : cases) {
        std::string bad = pack;
        std::memcpy(bad.data() + c.at, &c.value, c.width);
        if (c.at == 88) bad.insert(automaton, 1, '\0'); // still ends where the pack ends
        EXPECT_FALSE(RulePack::Pack::open(bad, json)) << c.what;
    }
    EXPECT_TRUE(RulePack::Pack::open(pack, json));
}

TEST(RulePack, LoadUsesThePackOnlyWhenItMatchesTheJson) {
    mulvo::test::TempFolder folder;
    const std::filesystem::path rules = folder.path() / "rules.json", pack = folder.path() / "rules.pack";
    write(rules, json);

    // A pack of other rules, made from this very JSON, shows it is read...
    std::vector<SecretRule> other = SecretScanner::parseRules(json);
    other[0].id = "from the pack";
    write(pack, RulePack::encode(other, json));
    EXPECT_EQ(SecretScanner::load(rules)->rules()[0].id, "from the pack");

    // ...and once the JSON changes, the JSON wins.
    write(rules, json + "\n");
    EXPECT_EQ(SecretScanner::load(rules)->rules()[0].id, "one");

    write(pack, "not a pack");
    EXPECT_EQ(SecretScanner::load(rules)->rules()[0].id, "one");
}
