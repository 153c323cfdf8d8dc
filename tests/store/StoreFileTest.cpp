#include "platform/linux/AtomicFile.h"
#include "store/ClipLog.h"
#include "store/KeyBook.h"
#include "store/StoreLock.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mulvo {
namespace {

const SealKey storeKey = HistoryKey::random();

Clip textClip(std::string value) {
    return Clip{.id = Uuid::random(), .date = dateFromSeconds(1.8e9), .kind = ClipKind::text, .text = std::move(value)};
}

mode_t lstatMode(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// What a file holds, or its type when it is no regular file.
std::string contentsOf(const std::filesystem::path& path) {
    if (!std::filesystem::exists(std::filesystem::symlink_status(path))) return "<none>";
    if (!S_ISREG(lstatMode(path))) return "type " + std::to_string(lstatMode(path) & S_IFMT);
    return AtomicFile::read(path).value_or("<unreadable>");
}

class StoreFileTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::filesystem::path history = folder.path() / "history.sealed";
    std::filesystem::path book = folder.path() / KeyBook::fileName;

    // Files kept aside for `file`, by name.
    std::vector<std::filesystem::path> asideOf(const std::filesystem::path& file) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-"))
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    // Saves one record through a fresh store over `file`; true when it was written.
    bool saveThroughStore(const std::filesystem::path& file, const std::string& record) {
        if (file == book) {
            KeyBook keys(file, storeKey, StorePolicy::replaceExisting);
            keys.saw(record, "API key", "m", dateFromSeconds(1));
            return keys.save();
        }
        ClipLog log(file, storeKey);
        log.add(textClip(record));
        const std::string before = contentsOf(file);
        log.save();
        log.flush();
        return contentsOf(file) != before;
    }

    std::size_t recordsIn(const std::filesystem::path& file) const {
        if (file == book) return KeyBook(file, storeKey, StorePolicy::replaceExisting).prints().size();
        return ClipLog::read(file, storeKey).value_or(std::vector<Clip>{}).size();
    }
};

TEST_F(StoreFileTest, AnUnreadableFileIsMovedAsideBeforeTheFirstSaveReplacesIt) {
    SealKey otherKey = storeKey;
    otherKey[0] ^= 1;
    const std::string good = SealedBox::seal("[]", storeKey);
    std::string flipped = good;
    flipped[20] = static_cast<char>(flipped[20] ^ 1);
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"flipped bit", [&](const auto& file) { AtomicFile::write(file, flipped); }},
        {"another key", [&](const auto& file) { AtomicFile::write(file, SealedBox::seal("[]", otherKey)); }},
        {"no JSON array", [&](const auto& file) { AtomicFile::write(file, SealedBox::seal("{\"a\":[]}", storeKey)); }},
        {"FIFO", [&](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
    };
    for (const auto& file : {history, book}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file.filename().string() + ", " + c.name);
            std::filesystem::remove(file);
            c.make(file);
            const std::string original = contentsOf(file);
            test::LogCapture capture;
            ASSERT_TRUE(saveThroughStore(file, "new"));
            EXPECT_EQ(recordsIn(file), 1u);

            const auto aside = asideOf(file);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(contentsOf(aside[0]), original);
            EXPECT_EQ(lstatMode(aside[0]) & 07777, 0600u);
            const auto lines = capture.lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].message,
                      file.filename().string() + " couldn't be read; kept as " + aside[0].filename().string());
            std::filesystem::remove(aside[0]);
        }
    }
}

TEST_F(StoreFileTest, EveryUnreadableFileIsKeptNoneOverwritesAnother) {
    for (const std::string contents : {"first damaged history", "second damaged history", "third"}) {
        ASSERT_TRUE(AtomicFile::write(history, contents));
        ASSERT_TRUE(saveThroughStore(history, contents));
    }
    std::set<std::string> kept;
    for (const auto& aside : asideOf(history)) kept.insert(contentsOf(aside));
    EXPECT_EQ(kept, (std::set<std::string>{"first damaged history", "second damaged history", "third"}));
}

TEST_F(StoreFileTest, AFileLeftAloneWhenItCannotBeMovedAside) {
    std::filesystem::create_directory(history); // a folder is never moved
    test::LogCapture capture;
    ClipLog log(history, storeKey);
    log.add(textClip("kept in memory"));
    log.save();
    log.save();
    log.flush();
    EXPECT_TRUE(std::filesystem::is_directory(history));
    EXPECT_TRUE(asideOf(history).empty());
    EXPECT_EQ(log.clips().size(), 1u);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "history.sealed couldn't be read nor moved aside, so the history stays in memory and "
                                "its file is left as it was");
}

TEST_F(StoreFileTest, TheStorageFolderIsPrivateWhenCreatedAndKeepsAnEarlierMode) {
    const mode_t umask = ::umask(022);
    const auto created = folder.path() / "share" / "Mulvo";
    ClipLog log(created / "history.sealed", storeKey);
    KeyBook keys(created / KeyBook::fileName, storeKey, StorePolicy::replaceExisting);
    EXPECT_EQ(lstatMode(created) & 07777, 0700u);
    EXPECT_EQ(lstatMode(created.parent_path()) & 07777, 0700u);

    const auto existing = folder.path() / "existing";
    ASSERT_EQ(::mkdir(existing.c_str(), 0755), 0);
    KeyBook other(existing / KeyBook::fileName, storeKey, StorePolicy::replaceExisting);
    EXPECT_TRUE(other.save());
    EXPECT_EQ(lstatMode(existing) & 07777, 0755u);
    ::umask(umask);
}

TEST_F(StoreFileTest, WhileAnotherHoldsTheFolderLockBothStoresKeepToMemory) {
    ASSERT_TRUE(saveThroughStore(history, "saved earlier"));
    ASSERT_TRUE(saveThroughStore(book, "key seen earlier"));
    const std::string historyBefore = contentsOf(history), bookBefore = contentsOf(book);
    {
        const StoreLock other(folder.path()); // its own open file, as another process's
        ASSERT_EQ(other.state(), StoreLock::State::held);
        test::LogCapture capture;
        ClipLog log(history, storeKey);
        KeyBook keys(book, storeKey, StorePolicy::replaceExisting);
        EXPECT_EQ(log.clips().size(), 1u) << "reading is harmless";
        EXPECT_EQ(keys.prints().size(), 1u);
        log.add(textClip("this run"));
        log.save();
        log.flush();
        keys.saw("another", "API key", "m", dateFromSeconds(2));
        EXPECT_FALSE(keys.save());
        EXPECT_EQ(contentsOf(history), historyBefore);
        EXPECT_EQ(contentsOf(book), bookBefore);
        EXPECT_EQ(log.clips().size(), 2u);
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& line : lines)
            EXPECT_TRUE(line.message.starts_with("Another process is using the storage folder")) << line.message;
    }
    // Released with the other holder's file: the next stores save again.
    EXPECT_TRUE(saveThroughStore(history, "later"));
    EXPECT_TRUE(saveThroughStore(book, "later"));
}

TEST_F(StoreFileTest, ASecondProcessNeverReplacesTheFirstOnesHistory) {
    ClipLog first(history, storeKey);
    for (int i = 0; i < 900; ++i) first.add(textClip("first " + std::to_string(i)));
    first.save();
    first.flush();
    const std::string saved = contentsOf(history);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ClipLog second(history, storeKey);
        for (int i = 0; i < 900; ++i) second.add(textClip("second " + std::to_string(i)));
        second.save();
        second.flush();
        ::_exit(second.clips().size() == 1800 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process read the history and went on in memory";
    EXPECT_EQ(contentsOf(history), saved);

    first.add(textClip("first, once more"));
    first.save();
    first.flush();
    EXPECT_EQ(ClipLog::read(history, storeKey)->size(), 901u);
}

} // namespace
} // namespace mulvo
