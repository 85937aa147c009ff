#pragma once
// The level's screen-space UI: hearts, peanut counter, MEGA letter slots, the intro and booster panels.
#include <array>
#include <vector>

namespace engine {
class Object;
class UIButton;
class UIImage;
class UIText;
class World;
} // namespace engine

namespace quorzy::scenes {

struct Theme;

struct Hud {
    engine::Object* canvas = nullptr;
    engine::Object* introPanel = nullptr;
    engine::Object* heartsParent = nullptr;
    std::vector<engine::Object*> hearts;
    engine::Object* megaPanel = nullptr;
    engine::Object* boosterPanel = nullptr;
    engine::UIText* peanuts = nullptr;
    engine::Object* completionPopup = nullptr;
    // The game-over panel and its parts; the level wires the buttons.
    engine::Object* deathPanel = nullptr;
    engine::UIButton* continueButton = nullptr;
    engine::UIButton* watchAdButton = nullptr;
    engine::UIButton* restartButton = nullptr;
    engine::UIButton* mainMenuButton = nullptr;
    engine::Object* noAdsMessage = nullptr;
    // The score, the best score, the game-over score, the gap counter's digits (units, tens, hundreds)
    // and the panel with this attempt's peanuts.
    engine::UIText* score = nullptr;
    engine::UIText* highScore = nullptr;
    engine::UIText* gameOverScore = nullptr;
    std::array<engine::UIImage*, 3> gapDigits{};
    engine::Object* peanutPanel = nullptr;
    engine::UIText* peanutPoints = nullptr;
};

Hud buildHud(engine::World& world, const Theme& theme);

} // namespace quorzy::scenes
