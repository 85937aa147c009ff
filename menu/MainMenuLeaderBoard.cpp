// The main menu's leaderboard button.
#include "menu/MainMenuScript.h"

#include "engine/core/Engine.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "game/score/ScoreAddingManager.h"
#include "menu/LeaderBoard.h"
#include "names/SavedKeys.h"

namespace quorzy {

void MainMenuScript::OnClick_LeaderBoardBtn() {
    engine::Preferences& prefs = engine().prefs();
    // Logged-out players get the web login panel instead of the board, and no click sound, since
    // the return comes first.
    if (prefs.getString(keys::kLoggedIn) != keys::kYes) {
        setPanel(MenuPanelId::webLoginPanel, true);
        return;
    }
    click();
    setPanel(MenuPanelId::leaderBoardPanel, true);
    // The score manager's value, or 0 without a manager, is the fallback when no high score is
    // saved.
    const int current = ScoreAddingManager::instance ? ScoreAddingManager::instance->myHighScore : 0;
    if (LeaderBoard::Instance && LeaderBoard::Instance->myHighScoreText)
        LeaderBoard::Instance->myHighScoreText->text = std::to_string(prefs.getInt(keys::kHighScore, current));
}

} // namespace quorzy
