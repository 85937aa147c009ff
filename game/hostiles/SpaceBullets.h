#pragma once
// A flying obstacle or enemy: flies left at the speed the spawner gives it, may bob up and down, scores
// when it passes the score trigger and, depending on its kind, can be shot down. The kind is read from
// substrings of the object's name: "Enemy" (any bullet shoots it down; bobs half of the time),
// "Shield" (only helper bullets shoot it down), "Horizontal" (always bobs, slower).
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <array>
#include <span>
#include <string>

namespace engine {
class SpriteRenderer;
}

namespace quorzy {

class SpaceBullets : public engine::Component {
public:
    // Template values.
    engine::SpriteRenderer* GlompsRenderer = nullptr; // optional; shows one look drawn from GlompsSprites
    std::span<const std::string> GlompsSprites;
    float speed = 0;                       // leftward, units per second; set by the spawner
    engine::Template dieEffect;            // optional; copied where the object is shot down
    int checker = 0;                       // the look drawn; selects the Play & Earn drop
    std::array<engine::Template, 3> power; // the Play & Earn drops
    engine::AudioClip enemydead;

    std::string modeCheck;
    engine::Vec3 startPos;
    bool vertical = false;
    float verticalSpeed = 4;    // bobbing rate, radians per second of game time
    float verticalRange = 0.5f; // bobbing amplitude, units

    static constexpr float kDieEffectSeconds = 2;
    static constexpr float kRemoveSeconds = 1; // a shot-down object is removed this long after hiding

    void onFirstActive() override;
    void update(float dt) override;
    void onTriggerBegin(engine::Object& other) override;

    // The effect, the Play & Earn drop and the kill achievements of a shot-down object.
    void DieEffect();

private:
    bool named(const char* part) const;
    void shootDown();
    // A laser blast reaching a fireball counts toward the fireball mission.
    void countFireballBlast(const engine::Object& other) const;
    void drop();
};

} // namespace quorzy
