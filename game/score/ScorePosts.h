#pragma once
// How the run says that a score reached a board without depending on what keeps its record: the app
// installs the sink while it records attempts, and uploads the attempt's record for that board.
#include <functional>
#include <string>

namespace quorzy::scorePosts {

// `board` is net::kMegaBoard or net::kQuorzyBoard.
inline std::function<void(const std::string& board)> postedSink;

inline void posted(const std::string& board) {
    if (postedSink) postedSink(board);
}

} // namespace quorzy::scorePosts
