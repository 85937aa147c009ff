#pragma once
// The Play & Earn booster panel's buttons: golden heart, extra weapon level, long shield (bought with
// peanuts) and the +100 peanuts advert offer.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy {
class ZerazuScript;
}

namespace quorzy::scenes {

void buildBoosterButtons(engine::World& world, engine::Object& panel, ZerazuScript& avatar);

} // namespace quorzy::scenes
