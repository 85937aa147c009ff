#pragma once
// The desktop credential store: the Secret Service (gnome-keyring, KWallet) through libsecret, one item
// per key in the default collection, scoped to one profile (the game's data folder) so separate data
// folders keep separate logins. When no Secret Service answers, or no D-Bus session bus is known (one is
// never autolaunched), the values are kept in memory for this run only and one line says so; they are
// never written anywhere else or logged.
#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialStore.h"

#include <string>

namespace engine {

class Log;

class SecretCredentialStore final : public CredentialStore {
public:
    SecretCredentialStore(Log& log, std::string profile) : log_(log), profile_(std::move(profile)) {}

    std::string get(std::string_view key) override;
    void set(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

    // True once the Secret Service has failed and the values live in memory.
    bool inMemory() const { return inMemory_; }

private:
    // Whether to ask the Secret Service; false once in memory, or when no session bus is known.
    bool useService();
    // Switches to memory for the rest of the run; `why` holds no secret.
    void fallBack(const std::string& why);

    Log& log_;
    std::string profile_;
    bool inMemory_ = false;
    MemoryCredentialStore memory_;
};

} // namespace engine
