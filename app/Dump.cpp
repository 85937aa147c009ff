/*
 * Gathers the state of a run into one JSON object, reading the engine, the game's static values
 * and the components found in the world, and writes such JSON to a file. The headless run takes a
 * snapshot at its end and, with a dump interval, during the run as well, then hands one object or
 * an array of them to writeJson. Parts that a scene may lack, such as the avatar or a boss, are
 * left out instead of filled with defaults, so a reader must test for those keys first. The static
 * values are read live, so a snapshot describes the set that is swapped in when it is called.
 */
#include "app/Dump.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/GameStateManager.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "game/boss/BossScript.h"
#include "game/ghost/GhostFlyer.h"
#include "game/score/ScoreAddingManager.h"
#include "game/score/ScoreManagerScript.h"

#include <fstream>

namespace quorzy::app {

nlohmann::json snapshot(engine::Engine& engine) {
    nlohmann::json out;
    out["frame"] = engine.time().frameCount;
    out["time"] = engine.time().time;
    out["scene"] = {{"name", engine.scenes().activeName()}, {"buildIndex", engine.scenes().activeIndex()}};
    // The state goes out as its number, so reordering the enum changes what readers of the dump
    // see.
    out["gameState"] = static_cast<int>(GameStateManager::GameState);
    out["paused"] = engine.paused();
    if (const ZerazuScript* avatar = ZerazuScript::instance) {
        const engine::Vec3 p = avatar->object().position();
        // The body is optional: without one, vy is 0, the same as for an avatar that is not moving
        // vertically.
        const auto* body = avatar->object().getComponent<engine::RigidBody>();
        out["avatar"] = {{"x", p.x},
                         {"y", p.y},
                         {"vy", body ? body->velocity().y : 0.0f},
                         {"health", avatar->Health},
                         {"dead", avatar->Death},
                         {"xSpeed", avatar->XSpeed},
                         {"numberOfBullets", avatar->numberOfBullets},
                         {"isShield", avatar->isShield},
                         {"megaLetters", avatar->MegaLetterCount}};
    }
    // The pose is tested before it is read, so a ghost that has none counts as not alive.
    if (const auto* ghost = engine.world().findComponent<GhostFlyer>()) {
        const engine::Vec3 p = ghost->object().position();
        out["ghost"] = {{"x", p.x},
                        {"y", p.y},
                        {"alive", ghost->pose && ghost->pose->alive},
                        {"alpha", ghost->shownAlpha()},
                        {"framesAlive", ghost->framesAlive()}};
    }
    if (const auto* boss = engine.world().findComponent<BossScript>())
        out["boss"] = {{"health", boss->health}, {"start", boss->start}};
    if (const ScoreAddingManager* score = ScoreAddingManager::instance) {
        out["score"] = score->myScore;
        out["scoreAPI"] = score->ScoreAPI;
        out["highScore"] = score->myHighScore;
        out["peanutPoint"] = score->peanutPoint;
        out["bossSpawnPoints"] = score->bossSpawnPoints;
        out["multiplayerScore"] = score->myMultiplayerScore;
    }
    out["gapScore"] = ScoreManagerScript::Score;
    if (const auto* spawner = engine.world().findComponent<SpawnerScript>())
        out["spawner"] = {{"nextSpeed", spawner->nextSpeed()}, {"bossBattle", spawner->bossBattle}};
    // Only the presence of each effect is written, not its settings.
    const engine::PostEffects& effects = engine.renderer().list().effects;
    out["postEffects"] = {{"bloom", effects.bloom.has_value()}, {"motionBlur", effects.motionBlur.has_value()}};
    out["objectCount"] = engine.world().objectCount();
    out["prefs"] = engine.prefs().values();
    // Made an array from the start, so that a world with no active object gives [] and not null.
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& o : engine.world().objects()) {
        // Inactive objects and those waiting to be destroyed are skipped, so the array can be
        // shorter than the world's own list.
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        const engine::Vec3 p = o->position();
        nlohmann::json entry{{"name", o->name}, {"tag", o->tag}, {"x", p.x}, {"y", p.y}};
        // The text and interactable keys appear only on objects that have the matching component.
        if (const auto* text = o->getComponent<engine::UIText>()) entry["text"] = text->text;
        if (const auto* button = o->getComponent<engine::UIButton>()) entry["interactable"] = button->interactable;
        objects.push_back(std::move(entry));
    }
    out["objects"] = std::move(objects);
    out["log"] = engine.log().lines();
    return out;
}

bool writeJson(const std::filesystem::path& file, const nlohmann::json& json) {
    // An old file is emptied first. A failed open is not tested here: the stream then ignores the
    // write and converts to false at the end.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Names and log lines may carry ill-formed UTF-8 from outside (arguments, scripts, replies).
    out << json.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return static_cast<bool>(out);
}

} // namespace quorzy::app
