#pragma once
// The leaderboard panel's "loading" line: the refresh shows it, and it hides itself once the refresh has
// its first answer (a board, a failed request, no connection, or no login to refresh for).
#include "engine/core/Component.h"

namespace quorzy {

class LeaderBoard;

class BoardLoadingHint : public engine::Component {
public:
    const LeaderBoard* board = nullptr; // scene value

    void update(float dt) override;
};

} // namespace quorzy
