/*
 * Sorts what enters the trigger by tag and schedules matching objects for delayed removal; objects
 * with other tags are left alone.
 */
#include "game/spawning/PipeDestroyerScript.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "names/Tags.h"

namespace quorzy {

void PipeDestroyerScript::onTriggerBegin(engine::Object& other) {
    if (other.tag == tags::kEnemy || other.tag == tags::kPipeblank || other.tag == tags::kPeanut)
        other.world().destroy(other, kRemoveSeconds);
}

} // namespace quorzy
