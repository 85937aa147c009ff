#pragma once
// Keeps one shooter enemy on screen at a time: when asked (by the scene at start, then by each enemy as
// it leaves), it makes the next one once the run is being played, facing the aim point.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"
#include "engine/core/World.h"

#include <vector>

namespace quorzy {

class BeachEnemySpawner : public engine::Component {
public:
    static inline BeachEnemySpawner* instance = nullptr;

    bool spawnEnemy = false;                       // request for the next enemy
    const engine::Template* SpawnObject = nullptr; // template of the latest enemy
    std::vector<engine::Template> SpawnObjects;    // scene value, not empty
    engine::Object* firePoint = nullptr;           // the aim point of every enemy bullet

    void requireReferences(engine::RequiredReferences& need) const override {
        need("SpawnObjects", !SpawnObjects.empty());
        need("firePoint", firePoint);
    }
    void onCreate() override;
    void onDestroy() override;
    void update(float dt) override;

private:
    void Spawn();
};

} // namespace quorzy
