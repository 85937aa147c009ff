/*
 * Folds the run's state into one 64-bit number, byte by byte, so two runs can be compared without
 * storing the state itself. The result depends on the order, type and number of the values added.
 * Changing any of these changes the hash, and records made earlier then stop matching.
 */
#include "replay/RunState.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "game/GameStateManager.h"
#include "game/ZerazuScript.h"
#include "game/score/ScoreAddingManager.h"
#include "game/score/ScoreManagerScript.h"
#include "names/Tags.h"

#include <cstring>
#include <string_view>

namespace quorzy::replay {

namespace {
// FNV-1a over the bytes of each value: the same bits give the same hash on every run.
class Hasher {
public:
    // Hashes the raw bytes, so values that compare equal can still differ here: 0.0 and -0.0 give
    // different hashes.
    template <class T> void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) mix(b);
    }
    void add(std::string_view text) {
        // The length goes in first to mark where a text ends; otherwise "ab" then "c" would hash
        // like "a" then "bc".
        add(text.size());
        for (char c : text) mix(static_cast<unsigned char>(c));
    }
    std::uint64_t value() const { return hash_; }

private:
    void mix(unsigned char b) { hash_ = (hash_ ^ b) * 0x100000001b3ull; }
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};
bool showsABackendWait(const engine::Object& object) {
    // Starts at the object itself and climbs to the root, so tagging one parent leaves out its
    // whole subtree.
    for (const engine::Object* o = &object; o; o = o->parent())
        if (o->tag == tags::kBackendWait) return true;
    return false;
}
} // namespace

std::uint64_t runStateHash(engine::Engine& engine) {
    Hasher h;
    h.add(engine.time().frameCount);
    h.add(engine.time().time);
    h.add(static_cast<int>(GameStateManager::GameState));
    h.add(ScoreManagerScript::Score);
    if (const ScoreAddingManager* score = ScoreAddingManager::instance) {
        h.add(score->myScore);
        h.add(score->ScoreAPI);
        h.add(score->peanutPoint);
    }
    if (const ZerazuScript* avatar = ZerazuScript::instance) {
        h.add(avatar->object().position());
        h.add(avatar->Health);
        h.add(avatar->Death);
        h.add(avatar->MegaLetterCount);
    }
    for (const auto& o : engine.world().objects()) {
        // How long a backend wait shows depends on the network and not on the recorded input, so
        // counting it would fail good replays.
        if (!o->activeInHierarchy() || o->destroyPending() || o->persistent() || showsABackendWait(*o)) continue;
        // The view selects the text overload. A plain std::string would match the template and
        // hash its internal pointers, which change from run to run.
        h.add(std::string_view(o->name));
        h.add(o->position());
    }
    return h.value();
}

} // namespace quorzy::replay
