#include "platform/KeyStore.h"
#include "store/HistoryKey.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace mulvo {
namespace {

// Runs under run-with-keyring.sh: a private session bus with a fresh keyring.
TEST(SecretServiceKeyStore, StoresTheHistoryKeyOnceAndNeverReplacesAnItem) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run through run-with-keyring.sh";
    SecretServiceKeyStore keys;
    EXPECT_FALSE(keys.read(HistoryKey::service, HistoryKey::account));

    const LoadedKey first = HistoryKey::load(keys);
    ASSERT_TRUE(first.stored);
    const auto stored = keys.read(HistoryKey::service, HistoryKey::account);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, std::string(first.key.begin(), first.key.end()));

    const LoadedKey second = HistoryKey::load(keys);
    EXPECT_TRUE(second.stored);
    EXPECT_EQ(second.key, first.key);

    // An item of the wrong length is left as it was.
    ASSERT_TRUE(keys.add("studio.orlimont.mulvo.test", "history-key", "test item", std::string("\0short", 6)));
    EXPECT_FALSE(keys.add("studio.orlimont.mulvo.test", "history-key", "test item", std::string(32, 'x')));
    EXPECT_EQ(keys.read("studio.orlimont.mulvo.test", "history-key"), std::string("\0short", 6));
    EXPECT_FALSE(keys.add(HistoryKey::service, HistoryKey::account, HistoryKey::label, std::string(32, 'y')));
    EXPECT_EQ(keys.read(HistoryKey::service, HistoryKey::account), stored);
}

} // namespace
} // namespace mulvo
