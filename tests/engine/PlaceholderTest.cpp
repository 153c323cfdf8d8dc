#include <gtest/gtest.h>

#include "engine/Placeholder.h"

TEST(Placeholder, Table) {
    struct Case {
        std::string_view value;
        bool placeholder;
    };
    const Case cases[] = {
        {"", true},
        {" \"'`\t ", true},   // nothing left after trimming
        {"changeme", true},   // listed word
        {"'ChangeMe'", true}, // listed after trimming and lower-casing
        {"$HOME_KEY", true},  // template start
        {"{{secret_value}}", true},
        {"#abc123", true},
        {"ENC[AES256,data]", true},
        {"vault:secret/data/x", true},
        {"op://vault/item/field", true},
        {"abYOURcd1234", true}, // fragment, any case
        {"k3y-\u2022\u2022\u2022\u2022-z9", true},
        {"my-fake-key-8812", true},
        {"aaaaaaaaaaaa", true},                 // one letter repeated
        {"abababab", true},                     // two distinct characters
        {"MY_API_KEY", true},                   // capitals and underscores
        {"\xC3\x89T\xC3\x89_CL\xC3\x89", true}, // non-ASCII capitals count too
        {"MY_API_KEY2", false},                 // a digit is not upper case
        {"QWZRT", false},                       // capitals without an underscore
        {"MY_api_KEY", false},                  // a lower-case letter
        {"s3cr3tV4lue", false},
        {"ENC(abc123)", false},   // only "ENC[" counts
        {"enc[abc123xyz", false}, // case-sensitive start
        {"\xC3\xA9t\xC3\xA9-9f2k", false},
        // References to a secret kept elsewhere.
        {"env:BACKUP_PASS", true},
        {"file:/run/secrets/db", true},
        {"process.env.API_KEY", true},
        {"os.environ[\"K\"]", true},
        {"!secret", true}, // a YAML tag
        {"!vault", true},
        {"!k7Vq2x9", false},
        // A name between two marks is a reference; a password may start and end with one.
        {"%APPDATA_KEY2%", true},
        {"@db.password.v2@", true},
        {"%U4a*B#-LgF%", false},
        // Vendors' published sample keys, with or without their padding.
        {"sk_test_4eC39HqLyjWDarjtT1zdp7dc", true},
        {"Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw==", true},
        {"ghp_16C7e42F292c6912E7710c838347Ae178B4a", true},
        {"ghp_16C7e42F292c6912E7710c838347Ae178B4b", false},
        // Fragments anywhere, in any case, down to the last byte.
        {"Zt5RExAmPlE9", true},
        {"Zt5RExAmPl9", false}, // one letter short
        {"k9Xw2Lq8Zt5>", true},
        {"k9Xw<2Lq8Zt5", true},
        {"Zt5Rxxxx", true},
        {"q7W..k..9z", false}, // dots apart
        {"q7W....9z", true},
        // Distinct characters after lower-casing; CR LF is one character.
        {"AbAbAbAb", true},
        {"a\r\na\r\n", true},
        {"aa\rbb", false},
        {"k9Xw2Lq8Zt5R", false},
        // References by their start, case-sensitive.
        {"System.getenv(\"K\")", true},
        {"secrets.DB_PASSWORD", true},
        {"getenv(\"K\")", true},
        {"env:K9x", true},
        {"ENV[\"K\"]", true},
        {"Env:K9x2Lq", false},
    };
    for (const Case& c : cases) EXPECT_EQ(mulvo::Placeholder::matches(c.value), c.placeholder) << c.value;
}

TEST(Placeholder, ListedWordsAfterUnicodeLowerCasing) {
    // The Kelvin sign lower-cases to a plain "k": "TO\u212AEN" reads as "token".
    EXPECT_TRUE(mulvo::Placeholder::matches("TO\xE2\x84\xAA"
                                            "EN"));
}

// A fragment in any case at the first or last bytes of values up to and past
// 256 bytes, which are lower-cased in a buffer of that size or copied.
TEST(Placeholder, FragmentsAtTheEdgesOfLongValues) {
    for (const std::size_t size :
         {std::size_t{40}, std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{600}}) {
        std::string filler;
        while (filler.size() < size) filler += "k9Xw2Lq8Zt5R";
        filler.resize(size - 7);
        EXPECT_FALSE(mulvo::Placeholder::matches(filler + "Zt5Rk9X")) << size;
        EXPECT_TRUE(mulvo::Placeholder::matches(filler + "ExAmPlE")) << size;
        EXPECT_TRUE(mulvo::Placeholder::matches("EXAMPLE" + filler)) << size;
    }
}

// A fragment at every offset of a long value, across the sixteen-byte reads
// and the windows a value past 256 bytes is lower-cased in.
TEST(Placeholder, FragmentsAtEveryOffset) {
    std::string filler;
    while (filler.size() < 600) filler += "k9Xw2Lq8Zt5R";
    for (const std::string_view fragment : {"ExAmPlE", "PLACEHOLDER", "<", "${", "...."}) {
        for (std::size_t at = 0; at + fragment.size() <= 600; ++at) {
            std::string value = filler.substr(0, 600);
            value.replace(at, fragment.size(), fragment);
            EXPECT_TRUE(mulvo::Placeholder::matches(value)) << fragment << " at " << at;
        }
    }
    EXPECT_FALSE(mulvo::Placeholder::matches(filler.substr(0, 600)));
}

// Every length of a few sixteen-byte reads: values read in halves of eight,
// those whose last read ends where they do, and those with a byte or a few after it.
TEST(Placeholder, FragmentsAtEveryOffsetOfShortValues) {
    std::string filler;
    while (filler.size() < 64) filler += "k9Xw2Lq8Zt5R";
    for (std::size_t size = 7; size <= 64; ++size) {
        const std::string plain = filler.substr(0, size);
        EXPECT_FALSE(mulvo::Placeholder::matches(plain)) << size;
        for (const std::string_view fragment : {"xXxX", "<", ">", "}}", "${", "...."}) {
            for (std::size_t at = 0; at + fragment.size() <= size; ++at) {
                std::string value = plain;
                value.replace(at, fragment.size(), fragment);
                EXPECT_TRUE(mulvo::Placeholder::matches(value)) << fragment << " at " << at << " of " << size;
            }
        }
    }
}

// A CR anywhere makes the bytes no characters of their own: CR LF is one, so
// "a" and CR LF repeated are two characters, whatever the length.
TEST(Placeholder, CarriageReturnsAtEveryLength) {
    std::string value;
    for (int count = 1; count <= 24; ++count) {
        value += "a\r\n";
        EXPECT_TRUE(mulvo::Placeholder::matches(value)) << count;
        EXPECT_TRUE(mulvo::Placeholder::matches("a" + value)) << count;
    }
}
