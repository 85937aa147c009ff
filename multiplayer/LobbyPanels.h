#pragma once
// The lobby of the main menu: LobbyController on the lobby's root, CreateNickNamePanel (the mode choice)
// and MiddleSectionPanel (room name, create, join, random join).
#include "engine/core/Component.h"
#include "engine/net/SessionTypes.h"

#include <array>
#include <string>

namespace engine {
class Object;
class UIInputField;
} // namespace engine

namespace quorzy {

class NetworkRunnerController;

class LobbyController : public engine::Component {
public:
    std::array<engine::Object*, 2> panels{}; // the mode choice, then the room panel
    NetworkRunnerController* NetworkController = nullptr;

    void onEnable() override;
    void onFirstActive() override;
    void onDestroy() override;

private:
    void hideLobby();

    NetworkRunnerController* NetworkRunnerController_ = nullptr;
    int startedHandler_ = -1, joinedHandler_ = -1;
};

class CreateNickNamePanel : public engine::Component {
public:
    engine::Object* middleSectionPanel = nullptr;

    void ChallengeBtn();
    void CompanionBtn();
    void MiddlePanel();
};

class MiddleSectionPanel : public engine::Component {
public:
    engine::UIInputField* joinRoomInputField = nullptr;
    engine::UIInputField* CreateRoomInputField = nullptr;

    void OnClick_CreateRoom();
    void OnClick_JoinRoom();
    void CreateRoom(net::GameMode mode, const std::string& field);
    void JoinRandomRoom();
};

} // namespace quorzy
