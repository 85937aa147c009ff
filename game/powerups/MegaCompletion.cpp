/*
 * Turns a full set of letters into its rewards. The step acts only on the exact letter count and
 * clears that count itself, so being called every frame still gives one reward per set. It works
 * on the shared avatar and score manager, and takes the sounds, the random numbers and the peanut
 * template from the spawner.
 */
#include "game/powerups/MegaCompletion.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "game/ProgressReport.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "game/score/ScoreAddingManager.h"
#include "names/SavedKeys.h"

namespace quorzy {

namespace {

constexpr int kLetters = 4;
constexpr int kTopMultiplier = 10;
constexpr int kTopLevelCount = 5;
constexpr int kFullHearts = 5;
constexpr int kHealBelow = 3;
constexpr int kBurstPeanuts = 20;

void peanutBurst(SpawnerScript& spawner, const ZerazuScript& avatar) {
    if (!spawner.peanutTemplate) return;
    engine::World& world = spawner.object().world();
    engine::Random& random = spawner.engine().random();
    // The burst centres on the avatar's player object when there is one, otherwise on the avatar's
    // own object.
    const engine::Vec3 centre = (avatar.player ? *avatar.player : avatar.object()).position();
    for (int i = 0; i < kBurstPeanuts; ++i) {
        // The area reaches further right than left: from 3 units behind the centre to 7 ahead, and
        // from its height to 4 above.
        const float dx = random.range(-3.0f, 7.0f);
        const float dy = random.range(0.0f, 4.0f);
        engine::Object& peanut = world.instantiate(spawner.peanutTemplate, {centre.x + dx, centre.y + dy, 0});
        auto* body = peanut.getComponent<engine::RigidBody>();
        // A peanut without a body gets one, since gravity is set on the body.
        if (!body) body = &peanut.addComponent<engine::RigidBody>();
        body->gravityScale = 1;
        world.destroy(peanut, spawner.destroyDelay);
    }
}

} // namespace

void completeMega(SpawnerScript& spawner) {
    ZerazuScript* avatar = ZerazuScript::instance;
    if (!avatar || avatar->MegaLetterCount != kLetters) return;
    if (ScoreAddingManager* score = ScoreAddingManager::instance; score && score->scoreMultiplier < kTopMultiplier)
        score->scoreMultiplier += 1;
    if (avatar->levelCount < kTopLevelCount) avatar->levelCount += 1;
    // Both the saved and the live count are cleared; the live one stops this step from running
    // again next frame.
    spawner.engine().prefs().setInt(keys::kMegaCount, 0);
    avatar->MegaLetterCount = 0;
    progress::mission("Hit Mega");
    // Health is compared before the healing below can change it.
    if (avatar->Health == kFullHearts) progress::mission("Collect MEGA without losing a heart");
    if (avatar->megaTextPanel)
        for (engine::Object* slot : avatar->megaTextPanel->children()) slot->setActive(false);
    if (!spawner.voices.empty()) {
        // The upper bound is the list's size, so the empty list is ruled out first.
        const int voice = spawner.engine().random().range(0, static_cast<int>(spawner.voices.size()));
        if (auto* audio = spawner.object().getComponent<engine::AudioSource>())
            audio->playOneShot(spawner.voices[static_cast<std::size_t>(voice)]);
    }
    // With the ordinary shield already up, this call pays the full-pickup points instead.
    avatar->Shield();
    peanutBurst(spawner, *avatar);
    // One heart at most is given back: 2 becomes 3, while 3 stays 3.
    if (avatar->Health < kHealBelow) avatar->Health += 1;
}

} // namespace quorzy
