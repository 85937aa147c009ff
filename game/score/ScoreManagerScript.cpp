/*
 * Redraws the shared count as digit sprites every frame, so code that changes the count never has
 * to touch the images. The tens and hundreds images stay hidden until the count first needs them.
 */
#include "game/score/ScoreManagerScript.h"

#include "engine/core/Object.h"
#include "engine/ui/UI.h"

namespace quorzy {

namespace {

void show(engine::UIImage* image, bool visible) {
    if (image) image->object().setActive(visible);
}

} // namespace

void ScoreManagerScript::onFirstActive() {
    show(Tens, false);
    show(Hundreds, false);
}

void ScoreManagerScript::update(float) {
    // Covers every index a digit can take, 0 to 9.
    if (numberSprites.size() < 10) return;
    // Beyond 999 the display keeps the last three digits, leading zeros included (1000 shows "000").
    const int count = Score < 0 ? 0 : Score;
    const int value = count % 1000;
    const auto digit = [this](engine::UIImage* image, int d) {
        if (image) image->sprite = numberSprites[static_cast<std::size_t>(d)];
    };
    digit(Units, value % 10);
    if (count >= 10) {
        show(Tens, true);
        digit(Tens, value / 10 % 10);
    }
    if (count >= 100) {
        show(Hundreds, true);
        // value is at most 999, so this index stays below 10: a count of 1234 leaves 234, drawn as
        // 2, 3, 4.
        digit(Hundreds, value / 100);
    }
}

} // namespace quorzy
