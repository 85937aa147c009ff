#pragma once
// The waiting scene's start of the game: the host's Play button, once the room is full, switches every
// peer into the game (RpcSetAllPlayersToFreeMode) and moves the session to the multiplayer level.
#include "engine/net/NetworkBehaviour.h"

namespace quorzy {

class GameManager : public net::NetworkBehaviour {
public:
    static inline GameManager* instance = nullptr;
    int playerCount = 0; // players that must be exceeded before Play starts the game

    GameManager();
    void onCreate() override;
    void onDestroy() override;

    void OnPlayButtonClicked();
    void RpcSetAllPlayersToFreeMode();
    void BackBtn();

private:
    void setAllPlayersToFreeMode();
};

} // namespace quorzy
