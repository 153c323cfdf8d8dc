/*
 * Checks how HistoryKey::load gets the sealing key from a KeyStore, and whether that key may be
 * persisted. When nothing is stored, a new key is generated and added. A stored item of the right
 * length is reused, and any failure yields a key for this run only. FakeKeyStore models keyring
 * states through its items map, its add counter and its locked and refusesAdd flags. A local
 * KeyStore subclass models a concurrent writer. HistoryKey::policy turns a LoadedKey's stored flag
 * into the StorePolicy that KeyBook later obeys.
 */
#include "store/HistoryKey.h"

#include <gtest/gtest.h>

#include "support/FakeKeyStore.h"

namespace mulvo {
namespace {

using test::FakeKeyStore;

std::string bytesOf(const SealKey& key) { return std::string(key.begin(), key.end()); }
// The key of the fake's items map under which load reads and adds the history key.
const std::pair<std::string, std::string> item{"studio.orlimont.mulvo", "history-key"};

TEST(HistoryKey, FirstRunStoresANewKeyAndTheSecondRunReadsIt) {
    FakeKeyStore keys;
    const LoadedKey first = HistoryKey::load(keys);
    EXPECT_TRUE(first.stored);
    EXPECT_EQ(keys.adds, 1);
    EXPECT_EQ(keys.lastLabel, "Mulvo history key");
    ASSERT_EQ(keys.items.count(item), 1u);
    EXPECT_EQ(keys.items[item], bytesOf(first.key));

    const LoadedKey second = HistoryKey::load(keys);
    EXPECT_TRUE(second.stored);
    EXPECT_EQ(second.key, first.key);
    // adds stays at 1 because the second load reads the stored item instead of generating and
    // adding another key.
    EXPECT_EQ(keys.adds, 1);
    EXPECT_EQ(HistoryKey::policy(second), StorePolicy::replaceExisting);
}

TEST(HistoryKey, AnItemOfTheWrongLengthStaysAndTheKeyServesThisRunOnly) {
    FakeKeyStore keys;
    // Five bytes is not a usable key length, unlike the 32-byte items accepted elsewhere, so load
    // must ignore the item without overwriting it.
    keys.items[item] = "short";
    const LoadedKey loaded = HistoryKey::load(keys);
    EXPECT_FALSE(loaded.stored);
    EXPECT_EQ(keys.items[item], "short");
    EXPECT_EQ(HistoryKey::policy(loaded), StorePolicy::keepExisting);
}

TEST(HistoryKey, ALockedOrRefusingKeyringGivesAFreshUnstoredKey) {
    FakeKeyStore locked;
    locked.items[item] = std::string(32, 'k');
    // While locked, the stored 32-byte item is not handed out, so the loaded key must differ from
    // it and the item must stay as it was.
    locked.locked = true;
    const LoadedKey a = HistoryKey::load(locked);
    EXPECT_FALSE(a.stored);
    EXPECT_NE(bytesOf(a.key), std::string(32, 'k'));
    EXPECT_EQ(locked.items[item], std::string(32, 'k'));

    FakeKeyStore refusing;
    refusing.refusesAdd = true;
    const LoadedKey b = HistoryKey::load(refusing);
    EXPECT_FALSE(b.stored);
    // Two unstored keys from separate loads differ, so each one is freshly generated rather than a
    // fixed fallback.
    EXPECT_NE(a.key, b.key);
    EXPECT_EQ(HistoryKey::policy(b), StorePolicy::keepExisting);
}

TEST(HistoryKey, WhatTheKeyringHoldsAfterTheAddWins) {
    // Another instance stored its key between our read and our add.
    class Racing final : public KeyStore {
    public:
        int reads = 0;
        std::optional<std::string> read(std::string_view, std::string_view) override {
            // The first read, before the add, finds nothing; every later read, after the failed
            // add, returns a 32-byte key.
            return ++reads == 1 ? std::nullopt : std::optional(std::string(32, 'w'));
        }
        bool add(std::string_view, std::string_view, std::string_view, std::string_view) override { return false; }
    } keys;
    const LoadedKey loaded = HistoryKey::load(keys);
    // Although add returned false, load reads again and adopts what the keyring holds, so the
    // result counts as stored.
    EXPECT_TRUE(loaded.stored);
    EXPECT_EQ(bytesOf(loaded.key), std::string(32, 'w'));
}

} // namespace
} // namespace mulvo
