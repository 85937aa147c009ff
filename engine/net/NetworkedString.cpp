/*
 * Keeps a short string in step with the host's copy: set() stores and forwards a new value,
 * receive() stores one that arrived, and both run the callback only on a change.
 */
#include "engine/net/NetworkedString.h"

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/Protocol.h"

namespace net {

NetworkedString::NetworkedString(NetworkBehaviour& owner, std::uint16_t index, std::string_view initial,
                                 std::function<void()> onChanged)
    : owner_(owner), index_(index), value_(initial), onChanged_(std::move(onChanged)) {
    owner_.properties_[index] = this;
}

bool NetworkedString::set(std::string_view text) {
    NetworkRunner* session = owner_.runner();
    // Outside a running session the value changes locally and nothing is forwarded.
    const bool inSession = session && session->isRunning();
    if (inSession && !session->isHost()) return false;
    // Compared in stored form, so repeating the current text sends nothing, yet returns true.
    const Value next(text);
    if (next == value_) return true;
    value_ = next;
    if (inSession) {
        NetworkObject* object = owner_.networkObject();
        session->forward(wire::kAllPeers, wire::Property{object->id(), owner_.componentId(), index_, value_}.encode());
    }
    if (onChanged_) onChanged_();
    return true;
}

void NetworkedString::receive(const Value& value) {
    if (value == value_) return;
    value_ = value;
    if (onChanged_) onChanged_();
}

} // namespace net
