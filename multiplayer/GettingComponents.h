#pragma once
// In the multiplayer level: turns the local player's networked object into a locally flown avatar.
#include "engine/core/Component.h"

namespace engine {
class Object;
}

namespace quorzy {

class GettingComponents : public engine::Component {
public:
    engine::Object* player = nullptr;

    void onFirstActive() override;
    void Components();
};

} // namespace quorzy
