/*
 * Turns its object a fixed step on each update.
 */
#include "menu/LoadingRotator.h"

#include "engine/core/Object.h"

namespace quorzy {

void LoadingRotator::update(float) { object().setRotation(object().rotation() + kDegreesPerFrame); }

} // namespace quorzy
