#pragma once
// The backend client that lives for the whole process (the first one persists, later ones remove
// themselves) and a scene's connectivity check with its loading panel.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

void buildBackendClient(engine::World& world);
void buildConnectivityCheck(engine::World& world, engine::Object& canvas);

} // namespace quorzy::scenes
