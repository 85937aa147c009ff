#pragma once
// The real scenes in an in-process headless engine whose wall clock the test sets, on a data folder that
// outlives it, so a second game on the same folder is a restart.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/WallClock.h"
#include "scenes/SceneTable.h"
#include "tests/support/EngineFixture.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace progression_test {

inline constexpr engine::CalendarDate kToday{2030, 3, 14};

class Game {
public:
    explicit Game(const testing_support::TempDir& dir, engine::WallClock::TimePoint now = engine::localTime(kToday))
        : dir_(dir), engine_(dir.path()) {
        auto clock = std::make_unique<engine::FixedWallClock>(now);
        clock_ = clock.get();
        engine_->setWallClock(std::move(clock));
        quorzy::scenes::registerAll(engine_->scenes());
    }

    engine::Engine& engine() { return *engine_; }
    engine::Preferences& prefs() { return engine_->prefs(); }
    engine::FixedWallClock& clock() { return *clock_; }

    // Opens a scene as the game's first one and runs its first frame.
    void open(std::string_view scene) {
        engine_->scenes().loadNow(scene);
        engine_.frame();
    }
    // Loads a scene the way a button does (at the end of a frame) and runs the new scene's first frame.
    void go(std::string_view scene) {
        engine_->scenes().load(scene);
        engine_.frames(2);
    }

    void frames(int count) { engine_.frames(count); }

    // What is on the disk now.
    nlohmann::json savedFile() const {
        std::ifstream in(dir_.path() / engine::Preferences::kFileName);
        return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
    }

    long logLinesStartingWith(std::string_view prefix) {
        const auto& lines = engine_->log().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    }

private:
    const testing_support::TempDir& dir_;
    testing_support::HeadlessEngine engine_;
    engine::FixedWallClock* clock_ = nullptr;
};

inline const std::string kLevel(quorzy::scenes::kLevel.name);
inline const std::string kMenu(quorzy::scenes::kMainMenu.name);

} // namespace progression_test
