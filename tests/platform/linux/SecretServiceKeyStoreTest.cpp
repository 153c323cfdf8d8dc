#define SECRET_API_SUBJECT_TO_CHANGE
#include "platform/linux/SecretServiceKeyStore.h"
#include "store/HistoryKey.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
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

bool secretsOwned(GDBusConnection* bus) {
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply, "(b)", &owned);
    if (reply) g_variant_unref(reply);
    return owned;
}

bool waitForSecretsOwned(GDBusConnection* bus, bool owned) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (secretsOwned(bus) != owned) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_usleep(10'000);
    }
    return true;
}

// The keyring as a login that did not unlock it leaves it: a new daemon over
// the same files, which loads the login collection locked.
void restartKeyringLocked() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    secret_service_disconnect();
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(waitForSecretsOwned(bus, false));
    gchar* out = nullptr;
    ASSERT_TRUE(g_spawn_command_line_sync("gnome-keyring-daemon --components=secrets --daemonize", &out, nullptr,
                                          nullptr, nullptr));
    g_free(out);
    ASSERT_TRUE(waitForSecretsOwned(bus, true));
    g_object_unref(bus);
}

// The item sits in the login collection, locked since the login, while the
// default collection (where an add goes) is unlocked: the keyring must count
// as unavailable, not as holding no item, or a second key would be added and
// read in its place. Were the default the locked one, the add would unlock it
// and replace the key, and the history sealed with it would be lost.
TEST(SecretServiceKeyStore, AnItemInALockedCollectionIsNeverTakenForNone) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run through run-with-keyring.sh";
    const std::string service = "studio.orlimont.mulvo.locked";
    SecretServiceKeyStore keys;
    ASSERT_TRUE(keys.add(service, "history-key", "test item", std::string(32, 'k')));
    ASSERT_NO_FATAL_FAILURE(restartKeyringLocked());

    SecretService* keyring = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    ASSERT_NE(keyring, nullptr);
    SecretCollection* login =
        secret_collection_for_alias_sync(keyring, "default", SECRET_COLLECTION_NONE, nullptr, nullptr);
    SecretCollection* session = secret_collection_new_for_dbus_path_sync(
        keyring, "/org/freedesktop/secrets/collection/session", SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(login, nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(secret_collection_get_locked(login));
    ASSERT_TRUE(secret_service_set_alias_sync(keyring, "default", session, nullptr, nullptr));

    EXPECT_FALSE(keys.read(service, "history-key"));
    EXPECT_FALSE(keys.add(service, "history-key", "test item", std::string(32, 'n')));
    GHashTable* query = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(query, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    GList* items = secret_service_search_sync(keyring, nullptr, query, SECRET_SEARCH_ALL, nullptr, nullptr);
    EXPECT_EQ(g_list_length(items), 1u); // the original, still locked
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(query);

    secret_service_set_alias_sync(keyring, "default", login, nullptr, nullptr);
    g_object_unref(session);
    g_object_unref(login);
    g_object_unref(keyring);
}

} // namespace
} // namespace mulvo
