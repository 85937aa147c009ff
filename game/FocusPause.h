#pragma once
// Pauses the level when the game leaves the foreground, if the player asked for it ("focuspause"): the
// engine stops the sound and shows the resume line until a tap, a click or A. A multiplayer game goes
// on, since the other players' game does.
#include "engine/core/Component.h"

namespace quorzy {

class FocusPause : public engine::Component {
public:
    static constexpr const char* kMessage = "Paused: tap, click or press A to resume";
    void onFocus(bool focused) override;
};

} // namespace quorzy
