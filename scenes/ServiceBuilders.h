#pragma once
// The backend client that lives for the whole process (the first one persists, later ones remove
// themselves), a scene's connectivity check with its loading panel, and the quest reminder every scene has.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

void buildBackendClient(engine::World& world);
void buildConnectivityCheck(engine::World& world, engine::Object& canvas);
void buildNotificationHandler(engine::World& world);

} // namespace quorzy::scenes
