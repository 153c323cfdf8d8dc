#include <array>
#include <cstdint>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/linux/BoundedFile.h"
#include "support/HangGuard.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

using BoundedFile::Failure;

TEST(BoundedFileTest, RefusesAtOnceWhatIsNoSmallRegularFile) {
    test::TempFolder folder;
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::filesystem::path, Failure> cases[] = {
        {folder.path() / "missing", Failure::missing},
        {folder.path() / "missing" / "below", Failure::missing},
        {folder.path(), Failure::notRegular},
        {fifo, Failure::notRegular}, // no writer: a blocking open would wait for ever
        {"/dev/zero", Failure::notRegular},
        {test::sparseFile(folder.path() / "sparse", std::uintmax_t{1} << 40), Failure::tooLarge},
        {test::sparseFile(folder.path() / "over", 1001), Failure::tooLarge},
        // Reports no size, then reads past the cap.
        {"/proc/self/maps", Failure::tooLarge},
    };
    test::HangGuard guard(20);
    for (const auto& [file, failure] : cases) {
        SCOPED_TRACE(file);
        const BoundedFile::Contents contents = BoundedFile::read(file, 1000);
        EXPECT_FALSE(contents);
        EXPECT_EQ(contents.failure, failure);
        EXPECT_TRUE(contents.bytes.empty());
        EXPECT_FALSE(contents.problem().empty());
        const BoundedFile::Mapping copy = BoundedFile::copy(file, 1000);
        EXPECT_FALSE(copy);
        EXPECT_EQ(copy.failure, failure);
        EXPECT_TRUE(copy.bytes().empty());
        std::array<char, 64> piece;
        const BoundedFile::Contents through = BoundedFile::readThrough(file, 1000, piece, [](std::string_view) {});
        EXPECT_EQ(through.failure, failure);
        if (file == "/proc/self/maps") continue; // maps as empty: a mapping takes the size the file reports
        const BoundedFile::Mapping mapping = BoundedFile::map(file, 1000);
        EXPECT_FALSE(mapping);
        EXPECT_EQ(mapping.failure, failure);
        EXPECT_TRUE(mapping.bytes().empty());
        EXPECT_FALSE(mapping.problem().empty());
    }
}

TEST(BoundedFileTest, ReadsAndMapsFilesUpToTheCap) {
    test::TempFolder folder;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{999}, std::size_t{1000}}) {
        SCOPED_TRACE(size);
        const auto file = folder.path() / "data";
        std::string data;
        for (std::size_t i = 0; i < size; ++i) data += static_cast<char>('a' + i % 26);
        std::ofstream(file, std::ios::binary) << data;
        const BoundedFile::Contents contents = BoundedFile::read(file, 1000, 64);
        ASSERT_TRUE(contents) << contents.problem();
        EXPECT_EQ(contents.bytes, data);
        EXPECT_GE(contents.bytes.capacity(), size + 64);
        BoundedFile::Mapping mapping = BoundedFile::map(file, 1000);
        ASSERT_TRUE(mapping) << mapping.problem();
        // Moved, it still holds the same mapped bytes.
        const BoundedFile::Mapping moved = std::move(mapping);
        EXPECT_EQ(moved.bytes(), data);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(moved.bytes().data()) % 4096, 0u);
        BoundedFile::Mapping copy = BoundedFile::copy(file, 1000);
        ASSERT_TRUE(copy) << copy.problem();
        EXPECT_EQ(BoundedFile::Mapping(std::move(copy)).bytes(), data);
        // Through a buffer smaller than the file, in order.
        std::array<char, 64> piece;
        std::string through;
        ASSERT_TRUE(BoundedFile::readThrough(file, 1000, piece, [&](std::string_view bytes) { through += bytes; }));
        EXPECT_EQ(through, data);
    }
    // A file without a size of its own is read whole when it fits, the copy's
    // memory growing as it is read.
    const BoundedFile::Contents status = BoundedFile::read("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status.bytes.starts_with("Name:"));
    const BoundedFile::Mapping copy = BoundedFile::copy("/proc/self/status", 1 << 20);
    ASSERT_TRUE(copy) << copy.problem();
    EXPECT_TRUE(copy.bytes().starts_with("Name:"));
    EXPECT_TRUE(copy.bytes().ends_with("\n"));
}

// A history file can be cut short while it is scanned (a shell rewriting it in
// place). Reading a mapping of it past the new end would kill the process; a
// copy keeps every byte it read.
TEST(BoundedFileTest, ACopyKeepsItsBytesWhenTheFileShrinks) {
    test::TempFolder folder;
    const auto file = folder.path() / "history";
    const std::string data(3 * 4096 + 10, 'x');
    std::ofstream(file, std::ios::binary) << data;
    const BoundedFile::Mapping copy = BoundedFile::copy(file, 1 << 20);
    ASSERT_TRUE(copy) << copy.problem();
    std::filesystem::resize_file(file, 0);
    EXPECT_EQ(copy.bytes(), data);
}

} // namespace
} // namespace mulvo
