/*
 * Folds the active effects in list order, so a later one of the same kind overwrites an earlier
 * one.
 */
#include "engine/render/PostProcess.h"

namespace engine {

PostEffects PostProcessProfile::activeEffects() const {
    PostEffects effects;
    for (const auto& effect : effects_)
        if (effect->active) effect->applyTo(effects);
    return effects;
}

} // namespace engine
