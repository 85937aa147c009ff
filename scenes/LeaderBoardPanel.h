#pragma once
// The main menu's leaderboard panel (the Quorzy board with the own-rank line beside the MEGA board) and
// the news ticker along the bottom of the menu.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy {
class MainMenuScript;
}

namespace quorzy::scenes {

void buildLeaderBoardPanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu);
// Returns the ticker's strip, the object the menu shows and hides.
engine::Object& buildTicker(engine::World& world, engine::Object& canvas);

} // namespace quorzy::scenes
