/*
 * Lays out four buttons in a row on the panel and wires each to the avatar's boosters call.
 */
#include "scenes/BoosterButtons.h"

#include "engine/core/Object.h"
#include "game/ZerazuScript.h"
#include "scenes/UiBuilders.h"

namespace quorzy::scenes {

void buildBoosterButtons(engine::World& world, engine::Object& panel, ZerazuScript& avatar) {
    const struct {
        const char* name;
        const char* label;
        float x;
    } buttons[] = {{"BoosterGoldenHeart", "Heart 100", 0.14f},
                   {"BoosterWeapon", "Gun 100", 0.38f},
                   {"BoosterShield", "Shield 1000", 0.62f},
                   {"BoosterPeanuts", "+100", 0.86f}};
    for (int i = 0; i < 4; ++i) {
        const auto& b = buttons[i];
        // Booster numbers start at 1, so the first button calls boosters(1). The avatar is
        // captured by reference and must outlive the buttons.
        engine::Object& button = makeButton(world, panel, b.name, {{b.x, 0.5f}, {}, {140, 90}}, b.label,
                                            [&avatar, booster = i + 1] { avatar.boosters(booster); });
        // The advert offer is left out of the list, so entry k belongs to booster k + 1.
        if (i < 3) avatar.boostersButton.push_back(button.getComponent<engine::UIButton>());
    }
}

} // namespace quorzy::scenes
