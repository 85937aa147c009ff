#pragma once
// The gap counter: how many gaps the avatar has passed since the application started, shown in digit
// images (units, tens, hundreds).
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

#include <string>
#include <vector>

namespace engine {
class UIImage;
}

namespace quorzy {

struct ScoreManagerScript : engine::Component {
    static inline int Score = 0;

    // Scene values.
    std::vector<std::string> numberSprites; // the digits 0 to 9
    engine::UIImage* Units = nullptr;
    engine::UIImage* Tens = nullptr;
    engine::UIImage* Hundreds = nullptr;

    void requireReferences(engine::RequiredReferences& need) const override {
        need("Units", Units);
        need("Tens", Tens);
        need("Hundreds", Hundreds);
    }
    void onFirstActive() override;
    void update(float dt) override;
};

} // namespace quorzy
