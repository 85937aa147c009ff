#pragma once
// Draws the menu's texts larger while "largertext" is 1, from the next frame: it sets the text scale
// of the UITextScale beside it (added when missing) every frame.
#include "engine/core/Component.h"

namespace engine {
class UITextScale;
}

namespace quorzy {

class LargerText : public engine::Component {
public:
    static constexpr float kScale = 1.25f;

    void onFirstActive() override;
    void update(float dt) override;

private:
    engine::UITextScale* scale_ = nullptr;
};

} // namespace quorzy
