#include "AppModelFixture.h"

#include <sys/stat.h>

#include "app/Demo.h"
#include "engine/Base64Url.h"
#include "engine/SecretScanner.h"
#include "store/KeyBook.h"
#include "support/IcuLocale.h"

namespace mulvo::test {
namespace {

// Midnight starting 15 March 2024, UTC.
constexpr std::int64_t midnight = 1710460800;
constexpr std::int64_t hours = 3600, minutes = 60, days = 86400;
WallTime at(std::int64_t seconds) { return WallTime(std::chrono::seconds(seconds)); }
Date today(std::int64_t hour, std::int64_t minute) {
    return dateFromSeconds(double(midnight - days + hour * hours + minute * minutes));
}

class DemoFill : public testing::Test {
protected:
    void fill(WallTime now) { Demo::fill(log, keys, now); }

    IcuLocale locale{"en_US", "UTC"};
    TempFolder folder;
    SealKey key = HistoryKey::random();
    ClipLog log{folder.path() / "history.sealed", key};
    KeyBook keys{folder.path() / KeyBook::fileName, key, StorePolicy::replaceExisting};
};

TEST_F(DemoFill, TodaysSamplesSitAtOrBeforeTheLaunchHour) {
    struct Case {
        std::int64_t launch;
        std::vector<Date> expected;
    };
    const std::int64_t yesterday = midnight - days;
    for (const Case& c : {Case{yesterday + 20 * hours,
                               {today(16, 30), today(16, 12), today(15, 40), today(15, 50), today(15, 2), today(14, 40),
                                today(13, 15), today(11, 5), today(10, 20), today(9, 31), today(9, 2)}},
                          Case{yesterday + 10 * hours + 5 * minutes,
                               {today(10, 30), today(10, 12), today(10, 40), today(10, 50), today(10, 2), today(10, 40),
                                today(10, 15), today(10, 5), today(10, 20), today(9, 31), today(9, 2)}},
                          Case{yesterday + 1800,
                               {today(1, 30), today(1, 12), today(1, 40), today(1, 50), today(1, 2), today(1, 40),
                                today(1, 15), today(1, 5), today(1, 20), today(1, 31), today(1, 2)}}}) {
        SCOPED_TRACE(c.launch);
        TempFolder other;
        ClipLog fresh(other.path() / "history.sealed", key);
        KeyBook book(other.path() / KeyBook::fileName, key, StorePolicy::replaceExisting);
        Demo::fill(fresh, book, at(c.launch));
        std::vector<Date> dates;
        for (std::size_t i = 0; i < 11; ++i) dates.push_back(fresh.clips()[i].date);
        EXPECT_EQ(dates, c.expected);
    }
}

TEST_F(DemoFill, SeventeenClipsInOrderWithTwoKeyPrints) {
    const WallTime launch = at(midnight - 4 * hours);
    fill(launch);
    const auto& clips = log.clips();
    ASSERT_EQ(clips.size(), 17u);
    const std::vector<std::optional<std::string>> kinds{"Stripe secret key",
                                                        "GitHub token",
                                                        "JWT",
                                                        {},
                                                        {},
                                                        "Stripe secret key",
                                                        {},
                                                        "Password",
                                                        {},
                                                        "Database URL",
                                                        {},
                                                        "Anthropic API key",
                                                        {},
                                                        {},
                                                        "AWS access key",
                                                        {},
                                                        {}};
    int pinned = 0, wiped = 0, mixed = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(clips[i].secretKind, kinds[i]) << i;
        pinned += clips[i].pinned, wiped += clips[i].cleared, mixed += clips[i].mixed;
    }
    EXPECT_EQ(pinned, 1);
    EXPECT_TRUE(clips[8].pinned);
    EXPECT_EQ(wiped, 7);
    EXPECT_TRUE(clips[0].mixed);
    EXPECT_EQ(mixed, 1);
    EXPECT_EQ(clips[3].text, "git push origin main");
    EXPECT_EQ(clips[10].kind, ClipKind::file);
    EXPECT_EQ(clips[13].kind, ClipKind::link);
    EXPECT_EQ(clips[14].readers.size(), 1u);
    EXPECT_FALSE(clips[14].readers[0].app.bundleID);
    EXPECT_EQ(clips[9].pastes, 1);

    ASSERT_EQ(keys.prints().size(), 2u);
    const KeyPrint& aws = keys.prints()[0];
    EXPECT_EQ(aws.kind, "AWS access key");
    EXPECT_EQ(aws.times, 2);
    EXPECT_EQ(aws.lastSeen, dateFromSeconds(double(midnight - 2 * days + 10 * hours + 2 * minutes)));
    EXPECT_EQ(clips[14].fingerprint, aws.fingerprint);
    EXPECT_EQ(clips[5].fingerprint, keys.prints()[1].fingerprint);
    const auto old = keys.old(90, std::chrono::time_point_cast<Date::duration>(launch));
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].fingerprint, aws.fingerprint);

    const std::string& command = *clips[0].text;
    EXPECT_EQ(command.find("-u sk_live_"), command.find('\n') + 3);
    EXPECT_EQ(clips[0].masked->size(), 8 + 16 * 3 + 4);
}

TEST_F(DemoFill, TheTokenRunsOutFortySevenMinutesAfterLaunch) {
    const std::int64_t launch = midnight - 4 * hours;
    fill(at(launch) + std::chrono::milliseconds(700));
    const std::string token = *log.clips()[2].text;
    EXPECT_EQ(log.clips()[2].masked, SecretScanner::mask(token));
    const std::size_t first = token.find('.'), second = token.find('.', first + 1);
    EXPECT_EQ(Base64Url::decode(token.substr(0, first), Base64Url::Padding::refused), R"({"alg":"RS256","typ":"JWT"})");
    const auto payload = Base64Url::decode(token.substr(first + 1, second - first - 1), Base64Url::Padding::refused);
    ASSERT_TRUE(payload);
    const std::string exp = std::to_string(launch + 2820), iat = std::to_string(launch + 2820 - 3600);
    EXPECT_NE(payload->find("\"iat\":" + iat + ",\"exp\":" + exp + ","), std::string::npos) << *payload;
    EXPECT_EQ(token.substr(second + 1), "c2lnbmF0dXJl");
}

TEST(DemoB64, UrlSafeWithoutPadding) {
    EXPECT_EQ(Demo::b64("a"), "YQ");
    EXPECT_EQ(Demo::b64("\xfb\xff"), "-_8");
    EXPECT_EQ(Demo::b64(""), "");
}

TEST_F(AppModelTest, DemoModelsUsePrivateFoldersThatGoWithThem) {
    demo.setInteger("clearAfter", 5);
    AppModel& first = build({{"MULVO_DEMO", ""}});
    AppModel& second = build({{"MULVO_DEMO", "1"}});
    ASSERT_TRUE(first.demo());
    EXPECT_TRUE(first.preferences().welcomed());
    EXPECT_EQ(first.preferences().clearAfter(), 60) << "the demo suite starts from the defaults";
    EXPECT_EQ(first.log().clips().size(), 17u);

    const std::filesystem::path one = first.log().url().parent_path();
    const std::filesystem::path two = second.log().url().parent_path();
    EXPECT_NE(one, two);
    EXPECT_EQ(one.parent_path(), folder.path() / "tmp");
    struct stat info {};
    ASSERT_EQ(::stat(one.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    first.log().save();
    first.log().flush();
    EXPECT_TRUE(std::filesystem::exists(first.log().url()));

    models.clear();
    EXPECT_FALSE(std::filesystem::exists(one));
    EXPECT_FALSE(std::filesystem::exists(two));
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "history.sealed"));
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / KeyBook::fileName));
    EXPECT_TRUE(standard.writes.empty());
    EXPECT_EQ(keyStore.reads + keyStore.adds, 0);
}

TEST_F(AppModelTest, WithoutTheVariableTheRealStoresAndKeyAreUsed) {
    AppModel& model = build();
    EXPECT_FALSE(model.demo());
    EXPECT_EQ(model.log().url(), dataFolder() / "history.sealed");
    EXPECT_EQ(keyStore.adds, 1);
    EXPECT_TRUE(model.log().clips().empty());
}

} // namespace
} // namespace mulvo::test
