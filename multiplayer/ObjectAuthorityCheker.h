#pragma once
// On a player object: once the game starts, each peer keeps only its own player object shown.
#include "engine/net/NetworkBehaviour.h"

namespace quorzy {

class ObjectAuthorityCheker : public net::NetworkBehaviour {
public:
    bool activate = false; // the one-time decision has been made

    void update(float dt) override;
};

} // namespace quorzy
