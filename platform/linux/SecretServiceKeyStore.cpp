#define SECRET_API_SUBJECT_TO_CHANGE
#include "platform/linux/SecretServiceKeyStore.h"

#include <libsecret/secret.h>
#include <memory>

#include "platform/ApplicationID.h"

namespace mulvo {

namespace {
SecretSchema schemaWith(SecretSchemaFlags flags) {
    SecretSchema made{};
    made.name = applicationIDWith<".Key">.data();
    made.flags = flags;
    made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
}

// Items are stored under the schema's name.
const SecretSchema& schema() {
    static const SecretSchema value = schemaWith(SECRET_SCHEMA_NONE);
    return value;
}

// ...but found by their attributes alone: gnome-keyring cannot match the name
// of an item in a collection it loaded locked from disk, as at a login that
// left the keyring locked. The service attribute is ours either way.
const SecretSchema& searchSchema() {
    static const SecretSchema value = schemaWith(SECRET_SCHEMA_DONT_MATCH_NAME);
    return value;
}

struct HashTableFree {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueFree {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectFree {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ItemsFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableFree>;
using Value = std::unique_ptr<SecretValue, ValueFree>;
using Error = std::unique_ptr<GError, ErrorFree>;
using Service = std::unique_ptr<SecretService, ObjectFree>;
using Items = std::unique_ptr<GList, ItemsFree>;

Attributes attributes(std::string_view service, std::string_view account) {
    Attributes table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup("service"), g_strndup(service.data(), service.size()));
    g_hash_table_insert(table.get(), g_strdup("account"), g_strndup(account.data(), account.size()));
    return table;
}

enum class Found { item, none, unavailable };

// A search rather than a password lookup: the lookup answers "no item" for an
// item in a locked collection whose unlock was dismissed, and a store after
// that would replace the item. The search lists locked items as well.
// With `secret`, asks to unlock the item and reads it; else only tests presence.
Found lookup(std::string_view service, std::string_view account, std::string* secret) {
    GError* rawError = nullptr;
    Service keyring(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &rawError));
    Error error(rawError);
    if (!keyring || error) return Found::unavailable;
    const auto flags =
        secret ? SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS) : SECRET_SEARCH_NONE;
    Items items(secret_service_search_sync(keyring.get(), &searchSchema(), attributes(service, account).get(), flags,
                                           nullptr, &rawError));
    error.reset(rawError);
    if (error) return Found::unavailable;
    if (!items) return Found::none;
    if (!secret) return Found::item;
    auto* item = static_cast<SecretItem*>(items->data);
    if (secret_item_get_locked(item)) return Found::unavailable;
    Value value(secret_item_get_secret(item));
    if (!value) return Found::unavailable;
    gsize length = 0;
    const gchar* data = secret_value_get(value.get(), &length);
    secret->assign(data, length);
    return Found::item;
}
} // namespace

std::optional<std::string> SecretServiceKeyStore::read(std::string_view service, std::string_view account) {
    std::string secret;
    if (lookup(service, account, &secret) != Found::item) return std::nullopt;
    return secret;
}

bool SecretServiceKeyStore::add(std::string_view service, std::string_view account, std::string_view label,
                                std::string_view secret) {
    // Storing replaces a matching item, so add only when the keyring answers
    // that there is none, locked or not.
    if (lookup(service, account, nullptr) != Found::none) return false;

    Value value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream"));
    const std::string labelText(label);
    GError* rawError = nullptr;
    const gboolean stored =
        secret_password_storev_binary_sync(&schema(), attributes(service, account).get(), SECRET_COLLECTION_DEFAULT,
                                           labelText.c_str(), value.get(), nullptr, &rawError);
    Error error(rawError);
    return stored && !error;
}

} // namespace mulvo
