/*
 * Polls the board each frame and deactivates its own object once no answer is awaited.
 */
#include "menu/BoardLoadingHint.h"

#include "engine/core/Object.h"
#include "menu/LeaderBoard.h"

namespace quorzy {

void BoardLoadingHint::update(float) {
    if (!board || !board->awaitingAnswer()) object().setActive(false);
}

} // namespace quorzy
