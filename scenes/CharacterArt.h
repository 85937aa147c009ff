#pragma once
// The playable characters, by index: the name the characters panel shows and the sprite the avatar and
// the panel draw. The level and the menu both read this one list.
#include <array>
#include <string>
#include <string_view>

namespace quorzy::scenes {

struct CharacterArt {
    std::string_view name;
    std::string_view sprite; // under assets/sprites
};

inline constexpr std::array<CharacterArt, 6> kCharacters{{
    {"Pip", "characters/character0"},
    {"Rocket", "characters/character1"},
    {"Buzz", "characters/character2"},
    {"Bolt", "characters/character3"},
    {"Inky", "characters/character4"},
    {"Ember", "characters/character5"},
}};

inline constexpr int kCharacterCount = static_cast<int>(kCharacters.size());

} // namespace quorzy::scenes
