#pragma once
// A replicated fixed-capacity string property (at most 8 characters) of a NetworkBehaviour. The host's copy is
// authoritative: a set() there reaches every peer, and every peer (the host included) calls the change callback when
// the value changes. Other peers may not set it. Late joiners receive the host's value.
#include "engine/net/wire/FixedString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace net {

class NetworkBehaviour;

class NetworkedString {
public:
    using Value = wire::FixedString<8>;
    NetworkedString(NetworkBehaviour& owner, std::uint16_t index, std::string_view initial,
                    std::function<void()> onChanged);
    NetworkedString(const NetworkedString&) = delete;
    NetworkedString& operator=(const NetworkedString&) = delete;

    std::string str() const { return value_.str(); }
    const Value& value() const { return value_; }
    std::uint16_t index() const { return index_; }

    // On the host: sets, replicates and calls back on change; elsewhere refused (false).
    bool set(std::string_view text);
    // A value from the host arrived.
    void receive(const Value& value);

private:
    NetworkBehaviour& owner_;
    std::uint16_t index_;
    Value value_;
    std::function<void()> onChanged_;
};

} // namespace net
