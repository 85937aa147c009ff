#pragma once
// Credentials held in memory for this run only: the engine's default, and the desktop store's fallback
// when no Secret Service answers.
#include "engine/platform/CredentialStore.h"

#include <map>

namespace engine {

class MemoryCredentialStore final : public CredentialStore {
public:
    std::string get(std::string_view key) override {
        const auto found = values_.find(key);
        return found == values_.end() ? std::string() : found->second;
    }
    void set(std::string_view key, std::string_view value) override {
        values_.insert_or_assign(std::string(key), std::string(value));
    }
    void remove(std::string_view key) override {
        if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
    }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace engine
