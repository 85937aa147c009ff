#pragma once
// Reading a leaderboard reply: a JSON array of entries in rank order, each read by the backend client's
// reading rules. Entries are display text, made safe to show: valid UTF-8, no control characters, cut to
// a length a row can hold. Only the first `maxRows` entries are read, so a huge reply costs one scan.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorzy {

enum class BoardKind { Mega, Quorzy };

struct BoardEntry {
    std::string name;     // "name"
    std::string score;    // "highest_score" (MEGA) or "highest_score_quorzy" (Quorzy), as its JSON text
    std::string username; // "username", Quorzy board only
};

inline constexpr std::size_t kBoardNameCodePoints = 24;
inline constexpr std::size_t kBoardScoreCodePoints = 12;

// Anything but a JSON array (an object, plain text, an empty body) reads as no entries.
std::vector<BoardEntry> readBoard(std::string_view reply, BoardKind kind, std::size_t maxRows);

// One line of outside text made fit for a row: cleaned, and cut to `maxCodePoints` with an ellipsis.
std::string boardText(std::string_view text, std::size_t maxCodePoints);

// The ticker's line of an entry: rank, "/ ", name, "/ ", score. A "/" inside the name or score would split
// the line, so they show a look-alike slash instead.
std::string tickerLine(int rank, const BoardEntry& entry);

} // namespace quorzy
