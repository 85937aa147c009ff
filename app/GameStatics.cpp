/*
 * Exchanges the game's static pointers, values and callbacks with a stored set, so that two
 * engines in one process can take turns with them. A swap undoes itself: the first call makes the
 * stored set live and keeps the previous one here, the second puts both back with the changes made
 * in between. Calls must therefore come in pairs, which ScopedStatics ensures through its
 * constructor and destructor.
 */
#include "app/GameStatics.h"

#include "game/AdsController.h"
#include "game/ZerazuScript.h"
#include "game/hostiles/BeachEnemySpawner.h"
#include "game/score/ScoreAddingManager.h"
#include "game/score/ScoreManagerScript.h"
#include "game/spawning/PeanutsSpawner.h"
#include "menu/LeaderBoard.h"
#include "menu/MainMenuScript.h"
#include "menu/ShopManager.h"
#include "menu/Ticker.h"
#include "multiplayer/GameManager.h"
#include "multiplayer/MultiPlayerUIController.h"
#include "multiplayer/NetworkRunnerController.h"
#include "multiplayer/SessionServer.h"
#include "net/InternetChecker.h"
#include "net/MainMenuAccess.h"
#include "net/NetworkAPImanager.h"
#include "net/ServerURL.h"
#include "progression/AchievementListView.h"
#include "progression/AchievementManager.h"
#include "progression/MissionListView.h"
#include "progression/MissionManager.h"

#include <utility>

namespace quorzy::app {

// The URL starts from a constant instead of an empty string; the pointers and plain values get
// their start values in the class.
GameStatics::GameStatics() : serverURL(net::kLocalServerURL) {}

// With a live gapScore of 7 and a stored 0, the first call makes 0 live and keeps 7 here. If the
// other engine then scores 3, the second call brings back 7 and keeps the 3 for its next turn. A
// static missing from this list would be shared by both engines.
void GameStatics::swapWithLive() {
    using std::swap;
    // Pointers change places, but the objects behind them are neither copied nor destroyed.
    swap(zerazu, ZerazuScript::instance);
    swap(invincible, ZerazuScript::invincible);
    swap(gameState, GameStateManager::GameState);
    swap(gapScore, ScoreManagerScript::Score);
    swap(beachEnemySpawner, BeachEnemySpawner::instance);
    swap(ads, AdsController::AdsC);
    swap(peanutsSpawner, PeanutsSpawner::instance);
    swap(scoreAdding, ScoreAddingManager::instance);
    swap(achievementSink, progress::achievementSink);
    swap(missionSink, progress::missionSink);
    swap(gameStartSource, multiplayer::gameStartSource);
    swap(localPlayerSource, multiplayer::localPlayerSource);
    swap(scenePartsSource, multiplayer::scenePartsSource);
    swap(deathSink, multiplayer::deathSink);
    swap(scorePostedSink, scorePosts::postedSink);
    swap(achievements, AchievementManager::Instance);
    swap(missions, MissionManager::Instance);
    swap(missionList, MissionListView::current);
    swap(achievementList, AchievementListView::current);
    swap(menuAccess, MainMenuAccess::instance);
    swap(internetChecker, InternetChecker::instance);
    swap(api, NetworkAPImanager::instance);
    swap(serverURL, net::serverURL);
    swap(menu, MainMenuScript::Instance);
    swap(shop, ShopManager::instance);
    swap(ticker, Ticker::Instance);
    swap(leaderBoard, LeaderBoard::Instance);
    swap(sessionServer, multiplayer::sessionServer);
    swap(multiplayerUi, MultiPlayerUIController::instance);
    swap(gameManager, GameManager::instance);
    swap(runnerController, NetworkRunnerController::instance);
}

} // namespace quorzy::app
