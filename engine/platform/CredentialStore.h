#pragma once
// The protected credential store: text values by key (names/Credentials.h). The desktop keeps them in
// the Secret Service; values never go to the preferences file or the log.
#include <string>
#include <string_view>

namespace engine {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The stored value, or empty text when there is none.
    virtual std::string get(std::string_view key) = 0;
    virtual void set(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
};

} // namespace engine
