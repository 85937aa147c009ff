/*
 * Creates the level's canvas and the UI on it, then returns a Hud of pointers through which other
 * code can update texts, swap images, show panels and wire buttons. buildHud makes the hearts,
 * counter, letters and pop-ups itself and leaves the rest to helpers that fill the same Hud. The
 * order of the helpers matters, since the score and assist helpers add children to the game-over
 * panel. Most panels are built whole and then deactivated, while the intro panel starts visible.
 */
#include "scenes/LevelHud.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/PlaySettings.h"
#include "scenes/TextColors.h"
#include "scenes/Theme.h"
#include "scenes/UiBuilders.h"

#include <string>

namespace quorzy::scenes {

using engine::Object;

namespace {

// An image that only shows: taps on it still reach the game.
Object& decor(Object& image) {
    // The object must have a UIImage, as those from makeImage do. Handing the object back lets
    // decor wrap a makeImage call in place.
    image.getComponent<engine::UIImage>()->raycastTarget = false;
    return image;
}

void buildDeathPanel(engine::World& world, Object& canvas, Hud& hud) {
    hud.deathPanel = &makeImage(world, canvas, "DeathGUI", {{0.5f, 0.5f}, {}, {640, 470}}, "ui/panel");
    makeText(world, *hud.deathPanel, "GameOverTitle", {{0.5f, 0}, {0, 58}, {600, 70}}, "Game Over", 56, kGoldText);
    // The four buttons share one size and start without a click action. On the 640-wide panel the
    // anchors put the column centres near 179 and 461, which leaves about 12 units between buttons
    // 270 wide.
    auto button = [&](const char* name, engine::Vec2 anchor, const char* label) {
        return makeButton(world, *hud.deathPanel, name, {anchor, {}, {270, 84}}, label, {})
            .getComponent<engine::UIButton>();
    };
    hud.continueButton = button("ContinueButton", {0.28f, 0.48f}, "Continue");
    hud.watchAdButton = button("WatchAdButton", {0.72f, 0.48f}, "+100");
    hud.restartButton = button("RestartButton", {0.28f, 0.76f}, "Restart");
    hud.mainMenuButton = button("MainMenuButton", {0.72f, 0.76f}, "Menu");
    // The icon hangs from the button's label, found as the button's name plus "Label". The names
    // must agree, because the result is dereferenced.
    makeImage(world, *hud.watchAdButton->object().findChild("WatchAdButtonLabel"), "WatchAdPeanut",
              {{0.82f, 0.5f}, {}, {40, 40}}, "ui/peanut");
    hud.deathPanel->setActive(false);
}

// The no-advert message answers the +100 offer of the game-over panel and of the booster panel alike, so
// it hangs from the canvas, over both, and not from either panel.
void buildNoAdsMessage(engine::World& world, Object& canvas, const Theme& theme, Hud& hud) {
    // At 275 below the canvas centre the message's top edge is at 243, clear of the 470-high
    // game-over panel, whose bottom is at 235.
    hud.noAdsMessage = &decor(makeImage(world, canvas, "NoAdsMsgForPeanuts", {{0.5f, 0.5f}, {0, 275}, {620, 64}},
                                        "ui/panel", {1, 1, 1, 0.95f}));
    makeText(world, *hud.noAdsMessage, "NoAdsText", {{0.5f, 0.5f}, {}, {600, 50}}, "No video is available right now",
             30, theme.hudText);
    hud.noAdsMessage->setActive(false);
}

void buildScoreTexts(engine::World& world, Object& canvas, const Theme& theme, Hud& hud) {
    // The left column stacks downwards: the hearts end at 66, the score takes 74 to 122, the best
    // score 124 to 156, and an assist mark starts at 160.
    hud.score = &makeText(world, canvas, "ScoreText", {{0, 0}, {24, 74}, {300, 48}, {0, 0}}, "0", 40, theme.hudText,
                          engine::DrawCommand::Align::Left);
    makeText(world, canvas, "HighScoreLabel", {{0, 0}, {24, 124}, {90, 32}, {0, 0}}, "Best", 26, theme.hudText,
             engine::DrawCommand::Align::Left);
    hud.highScore = &makeText(world, canvas, "HighScoreText", {{0, 0}, {100, 124}, {220, 32}, {0, 0}}, "0", 26,
                              theme.hudText, engine::DrawCommand::Align::Left);
    // A fully transparent holder that only gives the three digits a common place, 40 units for
    // each.
    Object& gaps =
        decor(makeImage(world, canvas, "GapScore", {{0.5f, 0}, {0, 84}, {3 * 40, 56}, {0.5f, 0}}, "", {0, 0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        // For i = 0, 1, 2 this gives x = 100, 60, 20 in the 120-wide holder; digits 36 wide leave
        // gaps of 4.
        const float x = 100 - 40 * static_cast<float>(i); // units on the right
        hud.gapDigits[static_cast<std::size_t>(i)] = decor(makeImage(world, gaps, "GapDigit" + std::to_string(i),
                                                                     {{0, 0.5f}, {x, 0}, {36, 52}}, "ui/digits/digit0"))
                                                         .getComponent<engine::UIImage>();
    }
    // Starts 8 units below the peanut counter, which ends at 72, and shares its size and right
    // edge.
    hud.peanutPanel = &decor(makeImage(world, canvas, "PeanutPanel", {{1, 0}, {-24, 80}, {200, 52}, {1, 0}}, "ui/panel",
                                       {1, 1, 0.8f, 0.85f}));
    decor(makeImage(world, *hud.peanutPanel, "PeanutPointIcon", {{0, 0.5f}, {30, 0}, {40, 40}}, "ui/peanut"));
    hud.peanutPoints =
        &makeText(world, *hud.peanutPanel, "PeanutPointText", {{1, 0.5f}, {-16, 0}, {130, 44}, {1, 0.5f}}, "0", 30,
                  theme.hudText, engine::DrawCommand::Align::Right);
    hud.peanutPanel->setActive(false);
    hud.gameOverScore =
        &makeText(world, *hud.deathPanel, "GameOverScore", {{0.5f, 0.27f}, {}, {600, 50}}, "0", 40, theme.hudText);
}

// An assist run says so beside the best score and on the game-over panel: it never goes to the boards.
void buildAssistMarks(engine::World& world, Object& canvas, const Theme& theme, Hud& hud) {
    makeText(world, canvas, "AssistMark", {{0, 0}, {24, 160}, {300, 30}, {0, 0}}, "Assist speed", 24, theme.hudText,
             engine::DrawCommand::Align::Left);
    // Fits between score and buttons: 0.355 of the panel's 470 is about 167, so the text spans
    // about 153 to 181, while the score ends near 152 and the buttons begin near 184.
    makeText(world, *hud.deathPanel, "GameOverAssistMark", {{0.5f, 0.355f}, {}, {600, 28}},
             "Assist run: not posted to the boards", 22, kGoldText);
}

} // namespace

Hud buildHud(engine::World& world, const Theme& theme) {
    Hud hud;
    Object& canvas = makeCanvas(world);
    hud.canvas = &canvas;

    hud.heartsParent = &world.create("Hearts", &canvas);
    auto& row = hud.heartsParent->addComponent<engine::UIRect>();
    row.anchor = {0, 0};
    row.pivot = {0, 0};
    row.offset = {24, 20};
    // Five slots of 50 put the heart centres at 25, 75, 125, 175 and 225, with 6 units between
    // hearts 44 wide. This width and the loop's count have to change together.
    row.size = {5 * 50, 46};
    for (int i = 0; i < 5; ++i)
        hud.hearts.push_back(&makeImage(world, *hud.heartsParent, "Heart" + std::to_string(i),
                                        {{0, 0.5f}, {25.0f + 50.0f * static_cast<float>(i), 0}, {44, 40}}, "ui/heart"));

    Object& counter =
        makeImage(world, canvas, "PeanutCounter", {{1, 0}, {-24, 20}, {200, 52}, {1, 0}}, "ui/panel", {1, 1, 1, 0.85f});
    makeImage(world, counter, "PeanutIcon", {{0, 0.5f}, {30, 0}, {40, 40}}, "ui/peanut");
    hud.peanuts = &makeText(world, counter, "PeanutsText", {{1, 0.5f}, {-16, 0}, {130, 44}, {1, 0.5f}}, "0", 30,
                            theme.hudText, engine::DrawCommand::Align::Right);

    hud.megaPanel = &world.create("MegaTextPanel", &canvas);
    auto& megaRect = hud.megaPanel->addComponent<engine::UIRect>();
    megaRect.anchor = {0.5f, 0};
    megaRect.pivot = {0.5f, 0};
    megaRect.offset = {0, 18};
    megaRect.size = {4 * 56, 56};
    const char* letters[] = {"M", "E", "G", "A"};
    const char* lowerLetters[] = {"m", "e", "g", "a"};
    for (int i = 0; i < 4; ++i) {
        // The slot is an empty holder with the letter's image as its child, so showing a letter
        // and changing its picture stay separate.
        Object& slot = world.create(std::string("MegaSlot") + letters[i], hud.megaPanel);
        auto& slotRect = slot.addComponent<engine::UIRect>();
        slotRect.anchor = {0, 0.5f};
        slotRect.offset = {28.0f + 56.0f * static_cast<float>(i), 0};
        slotRect.size = {50, 50};
        // The letter's image; the avatar swaps in the set of the current level count.
        makeImage(world, slot, std::string("MegaLetter") + letters[i], {{0.5f, 0.5f}, {}, {50, 50}},
                  std::string("powerups/mega4_") + lowerLetters[i]);
        // A letter is seen only when both its slot and the whole panel are active.
        slot.setActive(false);
    }
    hud.megaPanel->setActive(false);

    hud.introPanel =
        &makeImage(world, canvas, "IntroGUI", {{0.5f, 0.62f}, {}, {460, 250}}, "ui/panel", {1, 1, 1, 0.9f});
    makeImage(world, *hud.introPanel, "TapHint", {{0.5f, 0.38f}, {}, {120, 120}}, "ui/tap_hint");
    makeText(world, *hud.introPanel, "IntroText", {{0.5f, 0.8f}, {}, {440, 60}}, theme.introHint, 40, theme.hudText);

    hud.boosterPanel = &makeImage(world, canvas, "BoosterPanel", {{0.5f, 0.5f}, {}, {620, 360}}, "ui/panel");
    makeText(world, *hud.boosterPanel, "BoosterTitle", {{0.5f, 0.2f}, {}, {560, 60}}, "Boosters", 44, theme.hudText);
    hud.boosterPanel->setActive(false);

    // Hud keeps only the popup itself, so code that fills its two empty texts has to reach them as
    // its children.
    hud.completionPopup =
        &makeImage(world, canvas, "MACompletionPanel", {{0.5f, 0}, {0, 96}, {520, 130}, {0.5f, 0}}, "ui/panel");
    makeText(world, *hud.completionPopup, "CompletionKind", {{0.5f, 0.3f}, {}, {480, 50}}, "", 34, kGoldText);
    makeText(world, *hud.completionPopup, "CompletionName", {{0.5f, 0.7f}, {}, {480, 44}}, "", 28, theme.hudText);
    hud.completionPopup->setActive(false);

    // Sets hud.deathPanel, which is null until now and which the next two helpers dereference.
    buildDeathPanel(world, canvas, hud);
    buildScoreTexts(world, canvas, theme, hud);
    // The setting is read once here, so a later change shows only when the HUD is built again.
    if (play_settings::assistSpeed(world.engine().prefs())) buildAssistMarks(world, canvas, theme, hud);
    // Comes last, so the message follows both panels among the canvas's children.
    buildNoAdsMessage(world, canvas, theme, hud);
    return hud;
}

} // namespace quorzy::scenes
