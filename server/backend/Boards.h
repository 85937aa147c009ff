#pragma once
// The two leaderboards as the game addresses them: the member that carries the score, how many rows a read
// returns, the two paths, where the board's run records go and the run mode whose records it takes.

#include "server/backend/Storage.h"

#include <array>

namespace quorzy::backend {

struct BoardEndpoints {
    Board board;
    const char* scoreMember;
    int size;
    const char* readPath;
    const char* updatePath;
    const char* recordPath;
    const char* mode;
};

inline constexpr std::array<BoardEndpoints, 2> kBoards = {{
    {Board::Mega, "highest_score", 10, "/api/get_highest_score_users/10", "/api/update_highest_score",
     "/api/run-records/mega", "megamode"},
    {Board::Quorzy, "highest_score_quorzy", 100, "/api/get_highest_score_quorzy_users/100",
     "/api/update_highest_score_quorzy", "/api/run-records/quorzy", "play&earn"},
}};

constexpr const BoardEndpoints& boardEndpoints(Board board) { return kBoards[board == Board::Mega ? 0 : 1]; }

} // namespace quorzy::backend
