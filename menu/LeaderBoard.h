#pragma once
// The leaderboard panel's two boards: after the connectivity gate both are fetched from the backend, each
// reply replaces its board's rows (one per entry, from the row template, ranks 1 to 3 with their badges),
// and the Quorzy board's top ten become the ticker's first ten lines. Each board's verified entries are
// fetched beside it, and the rows of those entries show the verified mark.
//
// Rows are read by child index: 0 the badge image, whose first child is the rank text; 2 the name; 5 the
// score; 6 the user name (Quorzy board). Children 1, 3 and 4 are decoration.
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/sequence/Sequence.h"
#include "menu/BoardEntries.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>

namespace engine {
class Object;
class UIText;
} // namespace engine

namespace quorzy {

class LeaderBoard : public engine::Component {
public:
    static inline LeaderBoard* Instance = nullptr;
    // The Quorzy board's endpoint asks for a hundred rows; a longer reply shows its first hundred.
    static constexpr std::size_t kMaxRows = 100;
    static constexpr int kTickerRanks = 10;

    // Scene values.
    engine::Template entryTemplate;
    engine::Object* MegaContent = nullptr; // its UIRect grows to hold the rows
    engine::Object* QuorzyContent = nullptr;
    engine::Object* loadingPanel = nullptr;
    std::string goldBadge, bronzeBadge, silverBadge, greenBadge; // ranks 1, 2, 3 and the rest
    float rowSpacing = 48;                                       // reference pixels from one row's top to the next
    engine::UIText* myHighScoreText = nullptr;                   // set by the menu's leaderboard button

    bool Internet = false;

    void onCreate() override;
    void onFirstActive() override;
    void onDestroy() override;

    // The refresh, run on `host` (this component, or the menu after a login while the panel is hidden).
    engine::Sequence leaderboard(engine::Component& host);
    void CheckInternet(bool isConnected) { Internet = isConnected; }

    // Replaces a board's rows from a reply's text.
    void fillBoard(BoardKind kind, const std::string& reply);
    // Takes a board's verified entries from a reply in the board's shape, and marks their rows.
    void markVerified(BoardKind kind, const std::string& reply);
    // A refresh has started and nothing has come of it yet.
    bool awaitingAnswer() const { return awaiting_; }

private:
    void say(const std::string& line);
    void fillRow(engine::Object& row, BoardKind kind, int rank, const BoardEntry& entry);
    const std::string& badgeFor(int rank) const;
    // Shows the verified mark on the board's rows whose name and score are among its verified entries.
    void showMarks(BoardKind kind);
    engine::Object* content(BoardKind kind) const { return kind == BoardKind::Quorzy ? QuorzyContent : MegaContent; }

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool awaiting_ = false;
    std::set<std::string> verifiedQuorzy_, verifiedMega_; // name and score of each verified entry
};

} // namespace quorzy
