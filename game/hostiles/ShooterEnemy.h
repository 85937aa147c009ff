#pragma once
// What the three shooter enemies share: glide in along x under the "SpawnParent" object, stop at the
// post (local x below -1.5) and fire the kind's volley once, wait 3 s, turn back and glide out; past
// local x +1.5 ask the spawner for the next enemy and leave.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"
#include "engine/core/World.h"
#include "engine/sequence/Sequence.h"

namespace quorzy {

class ShooterEnemy : public engine::Component {
public:
    float speed = -1.2f; // along x, signed; the sign decides which way the enemy first travels
    float tempSpeed = 0; // the speed restored after the stop
    bool movingRight = true;
    engine::Template myFireBullet;
    bool spawned = false; // the arrival actions have run

    static constexpr float kPostX = -1.5f, kExitX = 1.5f;
    static constexpr float kWaitSeconds = 3;
    static constexpr float kShotDelay = 0.5f;

    void requireReferences(engine::RequiredReferences& need) const override { need("myFireBullet", myFireBullet); }
    void onFirstActive() override;
    void update(float dt) override;

protected:
    // The kind's volley, run once on arrival at the post.
    virtual void arrive() = 0;
    // One bullet at the enemy's position, destroyed after `lifetime` seconds.
    void fire(float lifetime);
    // Waits the shot delay, then fires one bullet.
    engine::Sequence delayedShot(float lifetime);

private:
    engine::Sequence turnAround();
    bool turned_ = false;
};

} // namespace quorzy
