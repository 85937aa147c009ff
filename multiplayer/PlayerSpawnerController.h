#pragma once
// The waiting scene's spawner: on the host, one networked player object per player (joiners get theirs
// as they come, leavers lose theirs) and the Play button; clients see no Play button.
#include "engine/core/Math.h"
#include "engine/net/NetworkBehaviour.h"

#include <cstdint>
#include <vector>

namespace engine {
class Object;
}

namespace quorzy {

class PlayerSpawnerController : public net::NetworkBehaviour {
public:
    std::uint16_t playerNetworkTemplate = 0; // the runner's template id of the player object
    std::vector<engine::Vec3> spawnPoints;   // by player id
    engine::Object* playBtn = nullptr;

    void spawned() override;
    void playerJoined(net::PlayerRef player) override;
    void playerLeft(net::PlayerRef player) override;

    void SpawnPlayer(net::PlayerRef player);
    void DeSpawnPlayer(net::PlayerRef player);
};

} // namespace quorzy
