/*
 * Keeps a table of registered scenes and swaps the world from one to another. load() only notes
 * which scene is wanted, a later call replacing an earlier one, and applyPending() carries out the
 * swap through build(); loadNow() does both at once.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"

#include <cassert>

namespace engine {

void SceneManager::add(std::string name, int buildIndex, SceneBuilder builder) {
    assert(!byName(name) && !byIndex(buildIndex) && "each scene needs its own name and build index");
    scenes_.push_back({std::move(name), buildIndex, std::move(builder)});
}

const SceneManager::Entry* SceneManager::byName(std::string_view name) const {
    for (const Entry& e : scenes_)
        if (e.name == name) return &e;
    return nullptr;
}

const SceneManager::Entry* SceneManager::byIndex(int buildIndex) const {
    for (const Entry& e : scenes_)
        if (e.buildIndex == buildIndex) return &e;
    return nullptr;
}

bool SceneManager::has(std::string_view name) const { return byName(name) != nullptr; }
bool SceneManager::has(int buildIndex) const { return byIndex(buildIndex) != nullptr; }

bool SceneManager::load(std::string_view name) {
    const Entry* e = byName(name);
    if (!e) {
        engine_.log().line("Scene '" + std::string(name) + "' is not registered; load ignored");
        return false;
    }
    // Stored as an index, not a pointer, so it stays right if add() makes the vector reallocate.
    pending_ = static_cast<std::size_t>(e - scenes_.data());
    return true;
}

bool SceneManager::load(int buildIndex) {
    const Entry* e = byIndex(buildIndex);
    if (!e) {
        engine_.log().line("No scene has build index " + std::to_string(buildIndex) + "; load ignored");
        return false;
    }
    pending_ = static_cast<std::size_t>(e - scenes_.data());
    return true;
}

bool SceneManager::loadNow(std::string_view name) {
    if (!load(name)) return false;
    applyPending();
    return true;
}

void SceneManager::applyPending() {
    if (!pending_) return;
    const Entry& entry = scenes_[*pending_];
    // Cleared before building, so a load() called by the listener or the scene's builder stays
    // pending for the next applyPending().
    pending_.reset();
    build(entry);
}

void SceneManager::build(const Entry& entry) {
    // The listener hears of the leave while the old objects still exist; preferences are saved
    // after their destruction, so changes made during it are written too.
    if (listener_) listener_->sceneLeaving();
    engine_.world().destroySceneObjects();
    engine_.prefs().saveIfDirty();
    if (listener_) listener_->sceneBuilding(entry.name, entry.buildIndex);
    // Set before the builder runs, so code it calls already sees the new scene as the active one.
    activeName_ = entry.name;
    activeIndex_ = entry.buildIndex;
    entry.builder(engine_);
    engine_.world().wakePending();
}

std::vector<std::string> SceneManager::names() const {
    std::vector<std::string> names;
    for (const Entry& e : scenes_) names.push_back(e.name);
    return names;
}

} // namespace engine
