#pragma once
// A settings button that rebinds one key by its position: pressed, it asks for a key and saves the
// scancode of the next one pressed under `key` (Escape keeps the old one). Its label always names the
// bound key as the keyboard's current layout calls it.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

#include <cstdint>
#include <string>

namespace engine {
class UIText;
}

namespace quorzy {

class KeyBindingButton : public engine::Component {
public:
    std::string key;     // the saved key, e.g. "tapkey"
    int defaultCode = 0; // the scancode when nothing is saved
    std::string caption; // "Tap", shown before the key's name
    engine::UIText* label = nullptr;

    void requireReferences(engine::RequiredReferences& need) const override { need("label", label); }
    // Starts listening; the key pressed with the press itself (Enter, Space) is not taken.
    void listen();
    void update(float dt) override;

private:
    bool listening_ = false;
    std::uint64_t listenFrom_ = 0; // the first frame whose key counts
};

} // namespace quorzy
