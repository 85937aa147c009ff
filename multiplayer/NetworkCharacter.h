#pragma once
// On every player object: what the players tell each other (character, score, name, death) and the rules
// of the two modes. Companion: both players show the higher score, and a dead player comes back 10 s later
// while the partner lives. Challenge: a dead player sees the final scores of everyone who has died, and
// Home unlocks when all are dead. It also dresses the level's shadow players.
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkedString.h"

#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace quorzy {

class ZerazuScript;

class NetworkCharacter : public net::NetworkBehaviour {
public:
    static constexpr float kRespawnSeconds = 10;
    static constexpr float kShadowDelaySeconds = 2;

    std::vector<engine::Object*> characterObjects; // by character number
    int CharacterIndex = 0;
    int myScore = 0;
    std::string playerName;
    net::NetworkedString playerCharacter;
    engine::Object* myplayerObject = nullptr;
    bool myPlayerDeadState = false;
    bool Runningtimer = true;
    bool challenge = true;
    float Timer = kRespawnSeconds;

    explicit NetworkCharacter(std::string_view defaultCharacter = "");

    void onCreate() override;
    void spawned() override;
    void onDestroy() override;
    void update(float dt) override;

    void OnCharacterChange();
    void SetPlayerCharacter(const std::string& text);
    // Called by the avatar when it dies in a multiplayer game.
    void OnPlayerDeath(bool dead);
    void GetScore(int score, const std::string& name);

    void CheckOtherPlayerAlive();
    void PlayerRespawn();
    void SyncSameScore();
    void GetAllPlayersScore();
    void BackToHome();
    void ShadowPlayers();

    // The character of `player`'s object, hidden or not; null when that player has none.
    static NetworkCharacter* of(net::PlayerRef player);

private:
    ZerazuScript* avatar() const;
    bool dead() const;
    // Each other active player's character, with its player id; players without an object are skipped.
    template <class Visit> void forEachOther(Visit visit);

    static inline std::vector<NetworkCharacter*> all_; // every live one, shown or hidden
};

} // namespace quorzy
