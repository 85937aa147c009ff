#pragma once
// The look of one level scene: every value that differs between the five worlds.
#include "engine/core/Math.h"

#include <array>
#include <string>

namespace quorzy::scenes {

struct Theme {
    std::string folder;    // under assets/sprites/themes/
    engine::Color sky;     // shown where the background does not reach
    engine::Color hudText; // score and peanut texts
    float planetSpeed = 0.3f;
    std::string introHint;     // the intro panel's line
    float spawnTimeMin = 0.7f; // range of the delay between obstacles, seconds
    float spawnTimeMax = 2;
    bool meteoroids = false; // falling fireballs among the MEGA and Play & Earn obstacles, burnt by a floor laser
    bool shooters = false;   // a wave of shooter enemies, one at a time
    std::string sprite(const std::string& name) const { return "themes/" + folder + "/" + name; }
    // A glomp shows one of these; the glomps keep views of them, as a theme lasts as long as the program.
    std::array<std::string, 4> glompLooks{sprite("glomp0"), sprite("glomp1"), sprite("glomp2"), sprite("glomp3")};
};

const Theme& levelTheme();
const Theme& spaceTheme();
const Theme& beachTheme();
const Theme& hellTheme();
const Theme& graveyardTheme();

} // namespace quorzy::scenes
