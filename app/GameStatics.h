#pragma once
// The game's process-wide values (the singletons' `instance` references, the run's static state, the
// sinks and sources the folders reach each other through), held as one set. A second engine in the same
// process (a ghost's) keeps its own set and swaps it with the live one around everything it does, so
// each engine sees only its own. A new process-wide value of the game belongs here too.
#include "engine/net/SessionTypes.h"
#include "game/GameStateManager.h"
#include "game/MultiplayerLink.h"
#include "game/ProgressReport.h"
#include "game/score/ScorePosts.h"

#include <string>

namespace quorzy {
class AchievementListView;
class AchievementManager;
class AdsController;
class BeachEnemySpawner;
class GameManager;
class InternetChecker;
class LeaderBoard;
class MainMenuAccess;
class MainMenuScript;
class MissionListView;
class MissionManager;
class MultiPlayerUIController;
class NetworkAPImanager;
class NetworkRunnerController;
class PeanutsSpawner;
class ScoreAddingManager;
class ShopManager;
class Ticker;
class ZerazuScript;
} // namespace quorzy

namespace quorzy::app {

class GameStatics {
public:
    // A fresh process's values.
    GameStatics();
    // Exchanges every value with the live one.
    void swapWithLive();

private:
    ZerazuScript* zerazu = nullptr;
    bool invincible = false;
    GameState gameState = GameState::Intro;
    int gapScore = 0;
    BeachEnemySpawner* beachEnemySpawner = nullptr;
    AdsController* ads = nullptr;
    PeanutsSpawner* peanutsSpawner = nullptr;
    ScoreAddingManager* scoreAdding = nullptr;
    decltype(progress::achievementSink) achievementSink;
    decltype(progress::missionSink) missionSink;
    decltype(multiplayer::gameStartSource) gameStartSource;
    decltype(multiplayer::localPlayerSource) localPlayerSource;
    decltype(multiplayer::scenePartsSource) scenePartsSource;
    decltype(multiplayer::deathSink) deathSink;
    decltype(scorePosts::postedSink) scorePostedSink;
    AchievementManager* achievements = nullptr;
    MissionManager* missions = nullptr;
    MissionListView* missionList = nullptr;
    AchievementListView* achievementList = nullptr;
    MainMenuAccess* menuAccess = nullptr;
    InternetChecker* internetChecker = nullptr;
    NetworkAPImanager* api = nullptr;
    std::string serverURL;
    MainMenuScript* menu = nullptr;
    ShopManager* shop = nullptr;
    Ticker* ticker = nullptr;
    LeaderBoard* leaderBoard = nullptr;
    ::net::ServerAddress sessionServer;
    MultiPlayerUIController* multiplayerUi = nullptr;
    GameManager* gameManager = nullptr;
    NetworkRunnerController* runnerController = nullptr;
};

// Swaps `statics` in for as long as it lives.
class ScopedStatics {
public:
    explicit ScopedStatics(GameStatics& statics) : statics_(statics) { statics_.swapWithLive(); }
    ~ScopedStatics() { statics_.swapWithLive(); }
    ScopedStatics(const ScopedStatics&) = delete;
    ScopedStatics& operator=(const ScopedStatics&) = delete;

private:
    GameStatics& statics_;
};

} // namespace quorzy::app
