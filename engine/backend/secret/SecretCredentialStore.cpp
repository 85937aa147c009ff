/*
 * Reads, stores and clears credentials through libsecret's blocking calls, with an in-memory store
 * behind them. Each operation asks useService() first and returns if the call sets no error;
 * otherwise it calls fallBack() and completes the same operation on memory_. Nothing sets
 * inMemory_ back to false, so one failure moves every later call to memory. Values already in the
 * service are not copied across.
 */
#include "engine/backend/secret/SecretCredentialStore.h"

#include "engine/core/Log.h"
#include "engine/platform/SessionBus.h"

#include <libsecret/secret.h>

namespace engine {

namespace {

// Static, so the pointer stays valid for every call. The entry with a null name ends the attribute
// list, and the names "profile" and "key" must match those passed in the calls below.
const SecretSchema* schema() {
    static const SecretSchema s = {"org.quorzy.Credentials",
                                   SECRET_SCHEMA_NONE,
                                   {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// Takes ownership of a GError and returns its message.
std::string consume(GError* error) {
    std::string message = error->message ? error->message : "unknown error";
    g_error_free(error);
    return message;
}

} // namespace

bool SecretCredentialStore::useService() {
    // Asking libsecret without a known bus would autolaunch one.
    if (!inMemory_ && !sessionBusKnown()) fallBack("no D-Bus session bus");
    return !inMemory_;
}

void SecretCredentialStore::fallBack(const std::string& why) {
    inMemory_ = true;
    log_.line("Credential store: no Secret Service (" + why + "); credentials are kept in memory for this run only");
}

// A lookup that fails is answered from memory_ in the same call, so the caller sees no error.
std::string SecretCredentialStore::get(std::string_view key) {
    if (useService()) {
        GError* error = nullptr;
        const std::string k(key);
        gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "profile", profile_.c_str(), "key",
                                                   k.c_str(), nullptr);
        if (!error) {
            // No error and a null value means there is no such item; it becomes an empty string,
            // just as a stored empty value does. The copy is made before libsecret's buffer is
            // released.
            std::string copy = value ? value : "";
            secret_password_free(value);
            return copy;
        }
        fallBack(consume(error));
    }
    return memory_.get(key);
}

void SecretCredentialStore::set(std::string_view key, std::string_view value) {
    if (useService()) {
        GError* error = nullptr;
        // A string_view need not end in a null character, which the C calls rely on, hence the
        // copies.
        const std::string k(key), v(value), label = "Quorzy Mellox " + k + " (" + profile_ + ")";
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), v.c_str(), nullptr, &error,
                                   "profile", profile_.c_str(), "key", k.c_str(), nullptr);
        if (!error) return;
        // The value was not stored, so control goes on to keep it in memory_.
        fallBack(consume(error));
    }
    memory_.set(key, value);
}

void SecretCredentialStore::remove(std::string_view key) {
    if (useService()) {
        GError* error = nullptr;
        const std::string k(key);
        secret_password_clear_sync(schema(), nullptr, &error, "profile", profile_.c_str(), "key", k.c_str(), nullptr);
        if (!error) return;
        fallBack(consume(error));
    }
    memory_.remove(key);
}

} // namespace engine
