#pragma once
// A thrown grenade: flies straight forward, explodes 1.5 s after it appears or on the first enemy it
// touches, and lingers a second with a wider blast that still destroys enemies. It also kills a boss.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"
#include "engine/core/World.h"

namespace engine {
class AudioSource;
}

namespace quorzy {

class GrenadeScript : public engine::Component {
public:
    // Template values.
    engine::Template explosionEffect;
    engine::AudioClip explosionSound;
    engine::AudioSource* audioSource = nullptr;

    static constexpr float kFuseSeconds = 1.5f;
    static constexpr float kLingerSeconds = 1;
    static constexpr float kBlastRadius = 1;

    void requireReferences(engine::RequiredReferences& need) const override {
        need("explosionEffect", explosionEffect);
    }
    void onFirstActive() override;
    void update(float dt) override;
    void onTriggerBegin(engine::Object& other) override;

    // Starts the explosion; a second request does nothing.
    void Explode();

private:
    engine::Sequence explosion();

    float fireSpeed = 5;
};

} // namespace quorzy
