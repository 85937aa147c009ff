#pragma once
// The object tags the contact rules and lookups read, and the scene builders set.
#include <string_view>

namespace quorzy::tags {

// What an object carries until a builder tags it.
inline constexpr std::string_view kUntagged = "Untagged";

inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kMainCamera = "MainCamera";
inline constexpr std::string_view kFloor = "Floor";
// The gap of an obstacle: passing it scores.
inline constexpr std::string_view kPipeblank = "Pipeblank";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kBullet = "bullet";
inline constexpr std::string_view kPeanut = "peanut";
// The zone behind the avatar: a flying obstacle that reaches it scores.
inline constexpr std::string_view kScoreTrigger = "ScoreTrigger";
// The object the shooter enemies glide in under.
inline constexpr std::string_view kSpawnParent = "SpawnParent";
// A multiplayer player object, spawned by the host for each player.
inline constexpr std::string_view kNetwork = "network";
// What only shows that the game waits for the backend: a run's state leaves it out, as a replay's answers
// come at other frames than the played session's did.
inline constexpr std::string_view kBackendWait = "BackendWait";

// Pickups: a MEGA letter ("power"), then one tag per power-up.
inline constexpr std::string_view kPower = "power";
inline constexpr std::string_view kShield = "Shield";
inline constexpr std::string_view kBomb = "Bomb";
inline constexpr std::string_view kDrone = "Drone";
inline constexpr std::string_view kHeart = "Heart";

} // namespace quorzy::tags
