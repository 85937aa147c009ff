/*
 * Holds the values of the five themes, each built on the first call of its function and then
 * shared as one constant object. The values are positional, so a field added in the middle of
 * Theme shifts those after it; fields left out at the end keep Theme's defaults.
 */
#include "scenes/Theme.h"

namespace quorzy::scenes {

const Theme& levelTheme() {
    static const Theme theme{"level", {0.55f, 0.8f, 0.98f, 1}, {1, 1, 1, 1}, 0.3f, "Tap to fly"};
    return theme;
}

const Theme& spaceTheme() {
    static const Theme theme{
        "space", {0.04f, 0.03f, 0.12f, 1}, {0.85f, 0.95f, 1, 1}, 0.45f, "Tap to fly through space", 0.7f, 1.8f, false,
        true};
    return theme;
}

const Theme& beachTheme() {
    static const Theme theme{
        "beach", {0.5f, 0.85f, 0.95f, 1}, {1, 1, 1, 1}, 0.25f, "Tap to fly over the beach", 0.7f, 2, false, true};
    return theme;
}

const Theme& hellTheme() {
    // The list stops after the first flag, so meteoroids are on and shooters stay off.
    static const Theme theme{
        "hell", {0.3f, 0.05f, 0.03f, 1}, {1, 0.9f, 0.7f, 1}, 0.35f, "Tap to fly over the lava", 0.6f, 1.8f, true};
    return theme;
}

const Theme& graveyardTheme() {
    static const Theme theme{
        "graveyard", {0.08f, 0.08f, 0.16f, 1}, {0.9f, 0.95f, 0.85f, 1}, 0.2f, "Tap to fly by night"};
    return theme;
}

} // namespace quorzy::scenes
