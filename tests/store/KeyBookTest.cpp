/*
 * Exercises KeyBook, which records fingerprinted sightings of secrets and persists them as a JSON
 * array sealed with SealedBox and written through AtomicFile, and the Hmac helper behind the
 * fingerprints. The KeyBookTest fixture builds books on one file path in a temporary folder under
 * a fixed key. It can read back or plant sealed plaintext to inspect the on-disk form. The tests
 * cover merging sightings, marking, the age rule of old(), save and load round trips, ordering of
 * background saves, recovery from damaged files, dropping of bad records, the keepExisting policy
 * and what a failed write logs.
 */
#include "store/KeyBook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/linux/AtomicFile.h"
#include "support/LogCapture.h"
#include "store/Hmac.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

// Seconds per day, kept as a double because dates are built from fractional seconds.
constexpr double day = 86400;

// Deterministic keys: seed 1 gives bytes 1, 8, 15 and so on, and different seeds differ at byte 0,
// so keyOf(1) and keyOf(2) never match.
SealKey keyOf(unsigned char seed) {
    SealKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(seed + i * 7);
    return key;
}

// Lower-case hex of raw bytes, high nibble first; for example, byte 0xA5 gives "a5". It is used to
// search log text for the key in hex.
std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

std::string repeated(std::size_t count, char c) { return std::string(count, c); }

TEST(HmacTest, Rfc4231Vectors) {
    struct Case {
        std::string key, data, expected;
    };
    const std::vector<Case> cases{
        {repeated(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {repeated(20, '\xaa'), repeated(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
         repeated(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {repeated(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {repeated(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    // The data is streamed on failure so the failing vector can be told apart.
    for (const auto& c : cases) EXPECT_EQ(Hmac::sha256Hex(c.key, c.data), c.expected) << c.data;
}

class KeyBookTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    // Every fixture book shares this path, so a book built later reads what an earlier one saved.
    std::filesystem::path file = folder.path() / "Mulvo" / KeyBook::fileName;
    SealKey key = keyOf(1);

    // Defaults to replaceExisting; tests pass keepExisting to model a key that could not be stored
    // in the keyring.
    KeyBook book(StorePolicy policy = StorePolicy::replaceExisting) { return KeyBook(file, key, policy); }
    // Reads the file and opens it with the fixture key; a failure is recorded as a test failure
    // and gives an empty string.
    std::string plaintext() {
        const auto box = AtomicFile::read(file);
        EXPECT_TRUE(box);
        const auto json = SealedBox::open(box.value_or(""), key);
        EXPECT_TRUE(json);
        return json.value_or("");
    }
    // Seals any JSON under any key and writes it as the book file, to plant contents no book
    // produced; the ASSERT only returns from this helper.
    void writePlaintext(const std::string& json, const SealKey& under) {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(AtomicFile::write(file, SealedBox::seal(json, under)));
    }
};

TEST_F(KeyBookTest, FingerprintIsTheKeyedHmacInLowerCaseHex) {
    const KeyBook b = book();
    const std::string keyBytes(reinterpret_cast<const char*>(key.data()), key.size());
    // The fingerprint is the HMAC-SHA256 of the secret, keyed by the raw bytes of the book key.
    EXPECT_EQ(b.fingerprint("sk-secret"), Hmac::sha256Hex(keyBytes, "sk-secret"));
    const std::string empty = b.fingerprint("");
    EXPECT_EQ(empty, Hmac::sha256Hex(keyBytes, ""));
    // 64 hex characters are the 32 bytes of SHA-256 output, and the length holds even for empty
    // input.
    EXPECT_EQ(empty.size(), 64u);
    EXPECT_EQ(empty.find_first_not_of("0123456789abcdef"), std::string::npos);
    // A different book key gives a different fingerprint for the same secret, so fingerprints do
    // not match across keys.
    EXPECT_NE(KeyBook(file, keyOf(2), StorePolicy::replaceExisting).fingerprint("sk-secret"),
              b.fingerprint("sk-secret"));
}

TEST_F(KeyBookTest, SightingsAndMarking) {
    KeyBook b = book();
    const KeyPrint first = b.saw("secret-1", "API key", "sk-•••1", dateFromSeconds(100));
    EXPECT_EQ(first, (KeyPrint{b.fingerprint("secret-1"), "API key", "sk-•••1", dateFromSeconds(100),
                               dateFromSeconds(100), 1, false}));
    b.saw("secret-2", "Password", "•••", dateFromSeconds(150));
    // A repeat sighting keeps the first kind, mask and firstSeen; only lastSeen and times move.
    const KeyPrint again = b.saw("secret-1", "Other kind", "other mask", dateFromSeconds(200));
    EXPECT_EQ(again, (KeyPrint{first.fingerprint, "API key", "sk-•••1", dateFromSeconds(100), dateFromSeconds(200), 2,
                               false}));
    ASSERT_EQ(b.prints().size(), 2u);
    // The updated print stays at index 0, so a repeat sighting updates in place instead of moving
    // or appending.
    EXPECT_EQ(b.prints()[0], again);

    const auto before = b.prints();
    // An unknown fingerprint is ignored without changing anything.
    b.markChanged("not a fingerprint");
    EXPECT_EQ(b.prints(), before);
    b.markChanged(first.fingerprint);
    EXPECT_TRUE(b.prints()[0].changed);
    EXPECT_FALSE(b.prints()[1].changed);
    // changed survives later sightings; saw does not reset it.
    const KeyPrint later = b.saw("secret-1", "API key", "x", dateFromSeconds(300));
    EXPECT_TRUE(later.changed);
    EXPECT_EQ(later.times, 3);
    EXPECT_EQ(later.lastSeen, dateFromSeconds(300));
}

TEST_F(KeyBookTest, OldKeysBoundaries) {
    const double now = 1'000'000'000;
    struct Case {
        const char* name;
        double firstAgo, lastAgo;
        bool changed, reported;
    };
    // firstSeen must be strictly more than 90 days before now and lastSeen strictly less than 30
    // days before now; changed prints are never reported.
    const std::vector<Case> cases{
        {"exactly 90 days", 90 * day, 0, false, false},
        {"90 days and a second", 90 * day + 1, 0, false, true},
        {"seen exactly 30 days ago", 200 * day, 30 * day, false, false},
        {"seen a second less than 30 days ago", 200 * day, 30 * day - 1, false, true},
        {"changed", 200 * day, 0, true, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own path, so no case loads a file left by another.
        KeyBook b(folder.path() / c.name, key, StorePolicy::replaceExisting);
        b.saw("s", "API key", "m", dateFromSeconds(now - c.firstAgo));
        b.saw("s", "API key", "m", dateFromSeconds(now - c.lastAgo));
        if (c.changed) b.markChanged(b.fingerprint("s"));
        EXPECT_EQ(b.old(90, dateFromSeconds(now)).size(), c.reported ? 1u : 0u) << c.name;
    }
}

TEST_F(KeyBookTest, OldKeysEarliestFirstInBookOrderOnTies) {
    KeyBook b = book();
    const double now = 1'000'000'000;
    const auto inUse = [&](const char* secret, double firstAgo) {
        b.saw(secret, "K", secret, dateFromSeconds(now - firstAgo));
        b.saw(secret, "K", secret, dateFromSeconds(now - day));
    };
    inUse("b", 50 * day);
    inUse("c", 70 * day);
    inUse("changed", 90 * day);
    inUse("d", 50 * day);
    inUse("recent", 5 * day);
    b.markChanged(b.fingerprint("changed"));
    std::vector<std::string> order;
    for (const auto& print : b.old(10, dateFromSeconds(now))) order.push_back(print.masked);
    // c (70 days) comes before b and d (both 50 days), which keep book order. changed is left out
    // although it is oldest, and recent is too new for 10 days.
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "d"}));
    // With 0 days, every unchanged print qualifies, recent included: 4 of the 5.
    EXPECT_EQ(b.old(0, dateFromSeconds(now)).size(), 4u);
    EXPECT_TRUE(
        KeyBook(folder.path() / "empty", key, StorePolicy::replaceExisting).old(1, dateFromSeconds(now)).empty());
}

TEST_F(KeyBookTest, SavesSealedCompactJsonAndLoadsItBack) {
    KeyBook b = book();
    // A fractional timestamp checks that dates keep sub-second precision in the JSON.
    b.saw("secret-1", "API key", "sk-•", dateFromSeconds(1700000000.25));
    b.markChanged(b.fingerprint("secret-1"));
    ASSERT_TRUE(b.save());
    // Compact JSON with no whitespace, members in a fixed order, times as an integer and dates as
    // numbers of seconds.
    EXPECT_EQ(plaintext(), "[{\"fingerprint\":\"" + b.fingerprint("secret-1") +
                               "\",\"kind\":\"API key\",\"masked\":\"sk-•\",\"firstSeen\":1700000000.25,"
                               "\"lastSeen\":1700000000.25,\"times\":1,\"changed\":true}]");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner may read or write the sealed file.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    const std::string firstBox = *AtomicFile::read(file);
    ASSERT_TRUE(b.save());
    // The first 12 bytes hold the nonce, so two saves of the same book must differ there.
    EXPECT_NE(AtomicFile::read(file)->substr(0, 12), firstBox.substr(0, 12)) << "fresh nonce";
    // A fresh book on the same path loads exactly the prints that were saved.
    EXPECT_EQ(book().prints(), b.prints());
}

TEST_F(KeyBookTest, BackgroundSavesLandInOrderAndBeforeTheBookGoes) {
    {
        KeyBook b = book();
        for (const char* secret : {"secret-1", "secret-2", "secret-3"}) {
            b.saw(secret, "API key", "m", dateFromSeconds(1));
            // Three saves are queued back to back; the scope ends right after, so destroying the
            // book must wait for them.
            b.saveInBackground();
        }
    }
    KeyBook b = book();
    ASSERT_EQ(b.prints().size(), 3u) << "the last background save is on disk once the book is gone";

    b.saw("secret-4", "API key", "m", dateFromSeconds(2));
    b.saveInBackground();
    // The mark comes after the background save was queued, so only the synchronous save carries
    // it. Equal prints afterwards show the earlier background save did not land later and
    // overwrite it.
    b.markChanged(b.fingerprint("secret-4"));
    ASSERT_TRUE(b.save());
    EXPECT_EQ(book().prints(), b.prints()) << "a save waits for the background ones handed over before it";

    b.saw("secret-5", "API key", "m", dateFromSeconds(3));
    b.saveInBackground();
    // Blocks until the queued background saves have finished, so the reread below sees secret-5.
    b.waitForSaves();
    EXPECT_EQ(book().prints(), b.prints());
}

TEST_F(KeyBookTest, UnreadableFilesGiveAnEmptyBookAndAreReplacedOnSave) {
    KeyBook b = book();
    b.saw("secret", "API key", "m", dateFromSeconds(1));
    ASSERT_TRUE(b.save());
    const std::string box = *AtomicFile::read(file);

    EXPECT_TRUE(KeyBook(folder.path() / "missing", key, StorePolicy::replaceExisting).prints().empty());
    // The right file under the wrong key also reads as empty, because opening the box fails.
    EXPECT_TRUE(KeyBook(file, keyOf(9), StorePolicy::replaceExisting).prints().empty());
    // Damaged variants are: one byte short, which breaks the tag; 27 bytes, which SealedBoxTest
    // also rejects; and empty.
    for (const std::string& damaged : {box.substr(0, box.size() - 1), box.substr(0, 27), std::string()}) {
        ASSERT_TRUE(AtomicFile::write(file, damaged));
        KeyBook reread = book();
        EXPECT_TRUE(reread.prints().empty());
        EXPECT_EQ(*AtomicFile::read(file), damaged) << "left alone until the next save";
    }
    // The seal is valid but the JSON is an object rather than an array; it is treated as
    // unreadable like the others.
    writePlaintext("{\"not\":\"an array\"}", key);
    KeyBook replacing = book();
    EXPECT_TRUE(replacing.prints().empty());
    ASSERT_TRUE(replacing.save());
    // Saving the empty book writes an empty array over the bad contents.
    EXPECT_EQ(plaintext(), "[]");
}

TEST_F(KeyBookTest, OneBadRecordIsDroppedNotTheBook) {
    // The closing brace is left off so the record can be reused; it is added when the array is
    // built.
    const std::string good =
        R"({"fingerprint":"aa","kind":"K","masked":"m","firstSeen":1,"lastSeen":2,"times":3,"changed":false)";
    // The members are in reverse order and include an unknown extra member, showing that order
    // does not matter and unknown members are accepted.
    const std::string extra =
        R"({"extra":[1],"changed":true,"times":1,"lastSeen":5.5,"firstSeen":4,"masked":"n","kind":"J","fingerprint":"bb"})";
    // The records are good, cc without changed, dd with a string date, ee with fractional times, a
    // bare 7, and extra; four of them are rejected.
    writePlaintext(
        "[" + good + "}," +
            R"({"fingerprint":"cc","kind":"K","masked":"m","firstSeen":1,"lastSeen":2,"times":3},)" + // no "changed"
            R"({"fingerprint":"dd","kind":"K","masked":"m","firstSeen":"1","lastSeen":2,"times":3,"changed":false},)" +
            R"({"fingerprint":"ee","kind":"K","masked":"m","firstSeen":1,"lastSeen":2,"times":3.5,"changed":false},)" +
            "7," + extra + "]",
        key);
    test::LogCapture log;
    KeyBook b = book();
    ASSERT_EQ(b.prints().size(), 2u);
    ASSERT_EQ(log.lines().size(), 1u);
    // One summary line carries the count, rather than one line per bad record.
    EXPECT_EQ(log.lines()[0].message, "The key book held 4 unreadable record(s); they were left out");
    EXPECT_EQ(b.prints()[0], (KeyPrint{"aa", "K", "m", dateFromSeconds(1), dateFromSeconds(2), 3, false}));
    EXPECT_EQ(b.prints()[1], (KeyPrint{"bb", "J", "n", dateFromSeconds(4), dateFromSeconds(5.5), 1, true}));
    ASSERT_TRUE(b.save());
    // Unknown members are not written back on save.
    EXPECT_EQ(plaintext().find("extra"), std::string::npos);
}

TEST_F(KeyBookTest, KeyForThisRunOnlyNeverReplacesAFileOnDisk) {
    writePlaintext("[]", keyOf(7)); // the book of an earlier run, under its stored key
    const std::string earlier = *AtomicFile::read(file);
    test::LogCapture log;
    // Under keepExisting, a file made under another key may not be overwritten.
    KeyBook b = book(StorePolicy::keepExisting);
    b.saw("secret", "API key", "m", dateFromSeconds(1));
    // Saving twice fails twice, yet the log below holds only one error line.
    EXPECT_FALSE(b.save());
    EXPECT_FALSE(b.save());
    EXPECT_EQ(*AtomicFile::read(file), earlier);
    EXPECT_EQ(b.prints().size(), 1u) << "the book goes on in memory";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::error);
}

// With no file on disk, a keepExisting book may create one and then keep saving to the file it
// made itself.
TEST_F(KeyBookTest, KeyForThisRunOnlyKeepsItsOwnNewFile) {
    KeyBook b = book(StorePolicy::keepExisting);
    b.saw("secret", "API key", "m", dateFromSeconds(1));
    ASSERT_TRUE(b.save());
    b.saw("other", "API key", "m", dateFromSeconds(2));
    ASSERT_TRUE(b.save());
    EXPECT_EQ(book().prints().size(), 2u);
}

TEST_F(KeyBookTest, FailedWriteIsLoggedWithoutKeyMaterial) {
    // A plain file sits where the book's parent folder should be, so the write must fail.
    const auto blocker = folder.path() / "plain-file";
    ASSERT_TRUE(AtomicFile::write(blocker, "x"));
    test::LogCapture log;
    KeyBook b(blocker / KeyBook::fileName, key, StorePolicy::replaceExisting);
    b.saw("the-secret-value", "API key", "the-•••", dateFromSeconds(1));
    EXPECT_FALSE(b.save());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& message = lines[0].message;
    EXPECT_EQ(lines[0].level, LogLevel::error);
    // The error message must not contain the secret, its mask, its fingerprint or the key in hex.
    for (const std::string& material :
         {std::string("the-secret-value"), std::string("the-•••"), b.fingerprint("the-secret-value"),
          hex(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()))})
        EXPECT_EQ(message.find(material), std::string::npos) << message;
}

} // namespace
} // namespace mulvo
