#include "game/spawning/PipeDestroyerScript.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace quorzy {

void PipeDestroyerScript::onTriggerBegin(engine::Object& other) {
    if (other.tag == "Enemy" || other.tag == "Pipeblank" || other.tag == "peanut")
        other.world().destroy(other, kRemoveSeconds);
}

} // namespace quorzy
