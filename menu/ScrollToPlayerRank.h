#pragma once
// On the leaderboard view: each time it is shown, finds the local player's row among the board's rows
// (by the user name saved at login), copies its rank, name and score into the own-rank line, and scrolls
// the list smoothly until that row is in view.
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"

#include <string>

namespace engine {
class Object;
class UIRect;
class UIScrollView;
class UIText;
} // namespace engine

namespace quorzy {

class ScrollToPlayerRank : public engine::Component {
public:
    // Scene values.
    engine::UIScrollView* scrollRect = nullptr;
    engine::UIRect* content = nullptr; // the rows' parent: the Quorzy board, whose rows carry user names
    float scrollDuration = 2;
    engine::UIText *rankNo = nullptr, *Name = nullptr, *score = nullptr; // the own-rank line
    engine::Object* entryNotFound = nullptr;

    std::string playerName;

    void onFirstActive() override;
    void onEnable() override;

    void ScrollToPlayer();
    // The player's row, or null; the own-rank line shows the row found, else the last row visited.
    engine::Object* FindPlayerEntry();
    engine::Sequence SmoothScroll(float targetNormalizedPosition);
    engine::Sequence DelayedScrollToPlayer();

private:
    engine::SequenceHandle scrolling_;
};

} // namespace quorzy
