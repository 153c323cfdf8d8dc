/*
 * Tests SealedBox, which seals text under a SealKey into nonce, ciphertext and tag, and
 * AtomicFile, which writes whole files with a mode and reads them back. The round-trip test pins
 * the box length and a fresh nonce per seal. The damage test flips every byte in turn, tries
 * another key and truncates, and each open must fail. The AtomicFile tests check modes, full
 * replacement of contents, and that no stray files remain.
 */
#include "platform/linux/AtomicFile.h"
#include "store/SealedBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

namespace mulvo {
namespace {

// Key bytes are 0, 1, 2 and so on, giving a fixed key shared by every test.
const SealKey keyA = [] {
    SealKey k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(i);
    return k;
}();

TEST(SealedBox, CombinedFormAndRoundTrip) {
    const std::string text = "[{\"a\":1}]";
    const std::string box = SealedBox::seal(text, keyA);
    // The box is the nonce, then ciphertext of the same length as the text, then the tag, with no
    // padding.
    ASSERT_EQ(box.size(), SealedBox::nonceSize + text.size() + SealedBox::tagSize);
    EXPECT_EQ(SealedBox::open(box, keyA), text);
    std::string inPlace = box;
    // openInPlace decrypts within its argument and must give the same text.
    EXPECT_EQ(SealedBox::openInPlace(inPlace, keyA), text);
    EXPECT_NE(SealedBox::seal(text, keyA).substr(0, 12), box.substr(0, 12)) << "nonce must be fresh";
    // Empty text seals and opens to an empty string, not to a failure.
    EXPECT_EQ(SealedBox::open(SealedBox::seal("", keyA), keyA), "");
}

TEST(SealedBox, RejectsDamagedShortOrForeignBoxes) {
    const std::string box = SealedBox::seal("hello", keyA);
    for (std::size_t i = 0; i < box.size(); ++i) {
        std::string flipped = box;
        // Flipping the lowest bit of any byte, whether in the nonce, ciphertext or tag, must make
        // both open variants fail.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        EXPECT_FALSE(SealedBox::open(flipped, keyA)) << "byte " << i;
        EXPECT_FALSE(SealedBox::openInPlace(flipped, keyA)) << "byte " << i;
    }
    SealKey other = keyA;
    other[0] ^= 0xff;
    EXPECT_FALSE(SealedBox::open(box, other));
    // A truncated box must be rejected.
    EXPECT_FALSE(SealedBox::open(box.substr(0, 27), keyA));
    EXPECT_FALSE(SealedBox::open("", keyA));
}

TEST(AtomicFile, WritesWholeFilesWithTheGivenMode) {
    test::TempFolder folder;
    const auto file = folder.path() / "f.sealed";
    ASSERT_TRUE(AtomicFile::write(file, "one"));
    // The second, longer write replaces the first one completely.
    ASSERT_TRUE(AtomicFile::write(file, "two, longer"));
    EXPECT_EQ(AtomicFile::read(file), "two, longer");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Without a mode argument the file gets 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    ASSERT_TRUE(AtomicFile::write(folder.path() / "g", "x", 0640));
    ASSERT_EQ(stat((folder.path() / "g").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only the two targets remain: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(AtomicFile, FailureLeavesNothingAndReadOfMissingIsAbsent) {
    test::TempFolder folder;
    // Writing into a folder that does not exist fails rather than creating the folder.
    EXPECT_FALSE(AtomicFile::write(folder.path() / "missing" / "f", "x"));
    EXPECT_FALSE(AtomicFile::read(folder.path() / "nothing"));
    // Reading a directory gives no value, as a missing file does.
    EXPECT_FALSE(AtomicFile::read(folder.path()));
}

} // namespace
} // namespace mulvo
