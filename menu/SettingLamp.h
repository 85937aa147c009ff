#pragma once
// The lamp of a settings row that the menu controller does not light itself: its `lit` child shows,
// from the next frame, exactly while the saved integer `key` (0 when absent) is `onValue`.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

#include <string>

namespace engine {
class Object;
}

namespace quorzy {

class SettingLamp : public engine::Component {
public:
    std::string key;
    int onValue = 1;
    engine::Object* lit = nullptr;

    void requireReferences(engine::RequiredReferences& need) const override { need("lit", lit); }
    void update(float dt) override;
};

} // namespace quorzy
