#include "platform/linux/AtomicFile.h"
#include "store/ClipLog.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <sys/stat.h>

namespace mulvo {
namespace {

const SealKey logKey = HistoryKey::random();
const Date logNow = dateFromSeconds(1.8e9);

Clip make(ClipKind kind, std::optional<std::string> text, double age = 0) {
    return Clip{.id = Uuid::random(),
                .date = logNow - std::chrono::duration<double>(age),
                .kind = kind,
                .text = std::move(text)};
}

Clip text(std::string value, double age = 0) { return make(ClipKind::text, std::move(value), age); }

Clip image(std::string bytes) {
    Clip clip = make(ClipKind::image, std::nullopt);
    clip.image = SharedBytes(std::move(bytes));
    return clip;
}

std::vector<std::string> texts(const ClipLog& log) {
    std::vector<std::string> out;
    for (const Clip& clip : log.clips()) out.push_back(clip.text.value_or("-"));
    return out;
}

// Opens nonce | ciphertext | tag with OpenSSL directly, not through the store.
std::optional<std::string> independentlyOpen(const std::string& box, const SealKey& k) {
    if (box.size() < 28) return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string plain(box.size() - 28, '\0');
    std::string tag = box.substr(box.size() - 16);
    int length = 0, last = 0;
    const bool ok =
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, k.data(), reinterpret_cast<const unsigned char*>(box.data())) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                          reinterpret_cast<const unsigned char*>(box.data() + 12),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + length, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? std::optional(plain) : std::nullopt;
}

class ClipLogFile : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::filesystem::path file = folder.path() / "Mulvo" / "history.sealed";

    std::string onDisk() const { return AtomicFile::read(file).value_or(""); }
};

TEST_F(ClipLogFile, SavesOneSealedJsonArrayWithMode0600AndAFreshNonce) {
    ClipLog log(file, logKey);
    EXPECT_TRUE(log.clips().empty());
    log.save();
    log.flush();
    EXPECT_EQ(onDisk().size(), 30u) << "an empty history is 12 + 2 + 16 bytes";
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    log.add(text("first"));
    log.add(image("PNGDATA"));
    const std::string before = onDisk();
    log.save();
    log.flush();
    const std::string box = onDisk();
    EXPECT_NE(box.substr(0, 12), before.substr(0, 12));
    const auto plain = independentlyOpen(box, logKey);
    ASSERT_TRUE(plain);
    const auto array = nlohmann::json::parse(*plain);
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0]["kind"], "image");
    EXPECT_EQ(array[0]["image"], "UE5HREFUQQ==");
    EXPECT_EQ(array[1]["text"], "first");

    ClipLog reopened(file, logKey);
    EXPECT_EQ(reopened.clips(), log.clips());
}

TEST_F(ClipLogFile, DamagedForeignOrShortFilesReadAsEmptyAndStayUntouched) {
    {
        ClipLog log(file, logKey);
        log.add(text("kept"));
        log.save();
        log.flush();
    }
    const std::string good = onDisk();
    SealKey otherKey = logKey;
    otherKey[31] ^= 1;
    std::vector<std::pair<std::string, SealKey>> cases = {
        {good.substr(0, 27), logKey}, {good, otherKey}, {good.substr(0, good.size() - 1), logKey}};
    for (std::size_t i : {std::size_t{0}, std::size_t{13}, good.size() - 1}) {
        std::string flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x80);
        cases.emplace_back(flipped, logKey);
    }
    for (const auto& [contents, k] : cases) {
        ASSERT_TRUE(AtomicFile::write(file, contents));
        EXPECT_FALSE(ClipLog::read(file, k));
        ClipLog log(file, k);
        EXPECT_TRUE(log.clips().empty());
        log.flush();
        EXPECT_EQ(onDisk(), contents);
    }
    EXPECT_FALSE(ClipLog::read(folder.path() / "absent", logKey));
}

TEST_F(ClipLogFile, OneUndecodableRecordIsDroppedNotTheWholeHistory) {
    std::string array = "[";
    for (int i = 0; i < 500; ++i)
        array += "{\"id\":\"" + Uuid::random().string() + "\",\"date\":1.5,\"kind\":\"text\",\"text\":\"t" +
                 std::to_string(i) + "\"},";
    array += "{\"id\":\"" + Uuid::random().string() + "\",\"date\":1.5,\"kind\":\"video\"}]";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(AtomicFile::write(file, SealedBox::seal(array, logKey)));
    test::LogCapture capture;
    ClipLog log(file, logKey);
    EXPECT_EQ(log.clips().size(), 500u);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].message.find("t1"), std::string::npos);
}

TEST_F(ClipLogFile, AnOlderSnapshotNeverOverwritesANewerOne) {
    HistoryWriter writer(file, logKey, StorePolicy::replaceExisting);
    writer.submit({text("newer")}, 2);
    writer.submit({text("older")}, 1);
    writer.submit({text("same generation")}, 2);
    writer.flush();
    const auto clips = ClipLog::read(file, logKey);
    ASSERT_TRUE(clips);
    ASSERT_EQ(clips->size(), 1u);
    EXPECT_EQ(clips->front().text, "newer");

    ClipLog log(file, logKey);
    log.add(text("a"));
    log.save();
    log.add(text("b"));
    log.save();
    log.flush();
    EXPECT_EQ(ClipLog::read(file, logKey)->size(), 3u);
}

TEST_F(ClipLogFile, AFailedWriteIsLoggedAsAnErrorWithoutContent) {
    ASSERT_TRUE(AtomicFile::write(folder.path() / "plain-file", "x")); // a file where the folder should be
    test::LogCapture capture;
    ClipLog log(folder.path() / "plain-file" / "history.sealed", logKey);
    log.add(text("very secret text"));
    log.save();
    log.flush();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_EQ(lines[0].category, "app");
    EXPECT_EQ(lines[0].message.find("secret text"), std::string::npos);
}

TEST_F(ClipLogFile, AKeyForThisRunOnlyLeavesAnExistingFileAlone) {
    {
        ClipLog log(file, logKey);
        log.add(text("from an earlier run"));
        log.save();
    }
    const std::string earlier = onDisk();
    const SealKey runOnly = HistoryKey::random();
    ClipLog log(file, runOnly, StorePolicy::keepExisting);
    EXPECT_TRUE(log.clips().empty());
    log.add(text("this run"));
    log.save();
    log.flush();
    EXPECT_EQ(texts(log), std::vector<std::string>{"this run"});
    EXPECT_EQ(onDisk(), earlier);

    // Without a file on disk (demo mode's fresh file) the same key writes normally.
    const auto fresh = folder.path() / "demo.sealed";
    ClipLog demo(fresh, runOnly, StorePolicy::keepExisting);
    demo.add(text("demo"));
    demo.save();
    demo.add(text("demo 2"));
    demo.save();
    demo.flush();
    EXPECT_EQ(ClipLog::read(fresh, runOnly)->size(), 2u);

    // A file whose presence cannot be checked counts as there: no throw, no write.
    const auto loop = folder.path() / "loop";
    std::filesystem::create_directory_symlink(loop, loop);
    ClipLog unsure(loop / "history.sealed", runOnly, StorePolicy::keepExisting);
    unsure.add(text("unsure"));
    unsure.save();
    unsure.flush();
    EXPECT_EQ(texts(unsure), std::vector<std::string>{"unsure"});
}

TEST_F(ClipLogFile, SnapshotsShareImageBuffers) {
    ClipLog log(file, logKey);
    const auto stored = log.add(image(std::string(1000, 'x')));
    ASSERT_TRUE(stored && stored->image);
    EXPECT_TRUE(stored->image->sharesBufferWith(*log.clips().front().image));
    std::vector<Clip> snapshot = log.clips();
    EXPECT_TRUE(snapshot.front().image->sharesBufferWith(*log.clips().front().image));
}

class ClipLogMemory : public ::testing::Test {
protected:
    test::TempFolder folder;
    ClipLog log{folder.path() / "history.sealed", logKey};
};

TEST_F(ClipLogMemory, AddReplacesAnEarlierClipWithTheSameContent) {
    for (int i = 10; i >= 0; --i) log.add(text("t" + std::to_string(i)));
    log.update(log.clips()[10].id, [](Clip& c) {
        c.pinned = true;
        c.pastes = 4;
        c.cleared = true;
    });
    const auto stored = log.add(text("t10"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(log.clips().size(), 11u);
    EXPECT_EQ(log.clips().front(), *stored);
    EXPECT_TRUE(stored->pinned);
    EXPECT_EQ(stored->pastes, 4);
    EXPECT_FALSE(stored->cleared);

    log.add(make(ClipKind::link, "t0"));
    EXPECT_EQ(log.clips().size(), 12u) << "a link does not replace a text";

    Clip secret = text("t1");
    secret.secretKind = "Password";
    log.add(secret);
    EXPECT_EQ(log.clips().size(), 12u);
    EXPECT_TRUE(log.clips().front().isSecret());

    log.add(text("e\u0301"));
    log.add(text("\u00e9"));
    EXPECT_EQ(log.clips().size(), 13u) << "canonically equivalent texts match";

    log.add(make(ClipKind::text, std::nullopt));
    log.add(make(ClipKind::text, std::nullopt));
    EXPECT_EQ(log.clips().size(), 15u) << "clips without text never match";
}

TEST_F(ClipLogMemory, ImagesMatchByBytesAndTheSizeLimitHolds) {
    log.add(image("abc"));
    log.add(image("abd"));
    log.add(image("abc"));
    EXPECT_EQ(log.clips().size(), 2u);
    log.add(make(ClipKind::image, std::nullopt));
    log.add(make(ClipKind::image, std::nullopt));
    EXPECT_EQ(log.clips().size(), 3u);

    EXPECT_TRUE(log.add(image(std::string(ClipLog::maxImageBytes, 'i'))));
    EXPECT_FALSE(log.add(image(std::string(ClipLog::maxImageBytes + 1, 'j'))));
    EXPECT_EQ(log.clips().size(), 4u);
}

TEST_F(ClipLogMemory, TrimKeepsTheNewestAndPinnedClips) {
    struct Case {
        std::size_t pinnedOldest;
        std::size_t expectedCount;
        std::string expectedGone;
    };
    for (const Case& c : {Case{0, 2000, "c0"}, Case{1999, 2000, "c1999"}, Case{2000, 2001, ""}}) {
        log.removeAll(false);
        for (std::size_t i = 0; i < 2000; ++i) {
            Clip clip = text("c" + std::to_string(i));
            clip.pinned = i < c.pinnedOldest;
            log.add(clip);
        }
        log.add(text("new"));
        EXPECT_EQ(log.clips().size(), c.expectedCount);
        EXPECT_EQ(log.clips().front().text, "new");
        const auto all = texts(log);
        if (!c.expectedGone.empty()) {
            EXPECT_EQ(std::find(all.begin(), all.end(), c.expectedGone), all.end()) << c.expectedGone;
        }
    }
}

TEST_F(ClipLogMemory, ExpiryBoundaries) {
    auto secret = [](double age) {
        Clip clip = text("s" + std::to_string(age), age);
        clip.secretKind = "API key";
        return clip;
    };
    const double day = 86400;
    struct Case {
        Keep keep, keepSecrets;
        Clip clip;
        bool stays;
    };
    Clip pinnedSecret = secret(365 * day);
    pinnedSecret.pinned = true;
    const Case cases[] = {
        {Keep::week, Keep::day, text("ordinary", day + 1), true},
        {Keep::week, Keep::day, secret(day + 1), false},
        {Keep::week, Keep::day, secret(day), true},
        {Keep::week, Keep::day, pinnedSecret, true},
        {Keep::week, Keep::day, text("old", 7 * day + 0.5), false},
        {Keep::day, Keep::forever, secret(day + 1), false},
        {Keep::forever, Keep::forever, secret(3650 * day), true},
        {Keep::forever, Keep::forever, text("ancient", 3650 * day), true},
    };
    for (const Case& c : cases) {
        log.removeAll(false);
        log.add(c.clip);
        log.expire(c.keep, c.keepSecrets, logNow);
        EXPECT_EQ(log.clips().size(), c.stays ? 1u : 0u) << c.clip.text.value_or("");
    }
}

TEST_F(ClipLogMemory, UpdateRemoveAndRemoveAll) {
    log.add(text("a"));
    Clip pinned = text("b");
    pinned.pinned = true;
    log.add(pinned);
    log.add(text("c"));
    log.update(Uuid::random(), [](Clip& c) { c.pastes = 99; });
    for (const Clip& clip : log.clips()) EXPECT_EQ(clip.pastes, 0);
    log.remove(log.clips().front().id);
    EXPECT_EQ(texts(log), (std::vector<std::string>{"b", "a"}));
    log.removeAll(true);
    EXPECT_EQ(texts(log), std::vector<std::string>{"b"});
    log.removeAll(false);
    EXPECT_TRUE(log.clips().empty());
}

} // namespace
} // namespace mulvo
