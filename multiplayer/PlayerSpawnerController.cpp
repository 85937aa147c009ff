/*
 * Keeps one networked object per player on the host, and does no spawning or despawning on other
 * peers. spawned() handles the players already in the session, and the join and leave callbacks
 * handle later changes. The runner's player-to-object mapping links these paths: SpawnPlayer
 * checks and fills it, DeSpawnPlayer empties it.
 */
#include "multiplayer/PlayerSpawnerController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/ObjectTests.h"
#include "multiplayer/NetworkRunnerController.h"

namespace quorzy {

void PlayerSpawnerController::spawned() {
    net::NetworkRunner* session = runner();
    if (!session || !session->isHost()) {
        setShown(playBtn, false);
        return;
    }
    // Loops over a copy of the player list, so a change to the runner's own list during spawning
    // cannot invalidate the iteration.
    for (net::PlayerRef player : std::vector(session->activePlayers())) SpawnPlayer(player);
    setShown(playBtn, true);
    engine().log().line(" Host is spawned");
    if (NetworkRunnerController::instance) NetworkRunnerController::instance->multiplayer = true;
}

void PlayerSpawnerController::playerJoined(net::PlayerRef player) {
    engine().log().line("AAAA" + std::to_string(player.id));
    SpawnPlayer(player);
}

void PlayerSpawnerController::playerLeft(net::PlayerRef player) { DeSpawnPlayer(player); }

void PlayerSpawnerController::SpawnPlayer(net::PlayerRef player) {
    net::NetworkRunner* session = runner();
    if (!session || !session->isHost() || !player.valid()) return;
    // A player gets one object, however often the join is heard.
    if (session->getPlayerObject(player)) return;
    // The id indexes spawnPoints directly: with two points, ids 0 and 1 spawn, while id 2 only
    // gets the log line.
    if (player.id >= static_cast<int>(spawnPoints.size())) {
        engine().log().line("PlayerSpawnerController has no spawn point for player " + std::to_string(player.id));
        return;
    }
    net::NetworkObject* made =
        session->spawn(playerNetworkTemplate, spawnPoints[static_cast<std::size_t>(player.id)], 0, player);
    if (!made) return;
    engine().log().line("Player id: " + std::to_string(player.id));
    engine().log().line("Network id: " + std::to_string(made->id().value));
    session->setPlayerObject(player, made);
}

void PlayerSpawnerController::DeSpawnPlayer(net::PlayerRef player) {
    net::NetworkRunner* session = runner();
    if (!session || !session->isHost()) return;
    if (net::NetworkObject* object = session->getPlayerObject(player)) session->despawn(*object);
    // Cleared even when no object was found; a leftover entry would make SpawnPlayer return early
    // for this id.
    session->setPlayerObject(player, nullptr);
}

} // namespace quorzy
