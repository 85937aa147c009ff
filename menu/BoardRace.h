#pragma once
// Racing a board's verified run: a row's Race button fetches that player's run from the backend, checks it
// (every check of the record's decoder, then that it is a run of that board's mode in this build), and
// starts the mode's level with the run waiting as the ghost (replay/PendingRace.h). A run that is missing,
// damaged, of another version or of another board is refused with a line in `message`.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

#include <string>
#include <string_view>

namespace engine {
class Object;
class UIText;
} // namespace engine

namespace quorzy {

class LeaderBoard;

class BoardRace : public engine::Component {
public:
    // Scene values.
    LeaderBoard* board = nullptr;      // whose rows are raced
    engine::UIText* message = nullptr; // what became of the last choice

    void requireReferences(engine::RequiredReferences& need) const override {
        need("board", board);
        need("message", message);
    }

    // Races the run of `row`'s player, on the board whose content holds the row.
    void raceRow(const engine::Object& row);

private:
    // `mode`: the mode whose runs the board ranks.
    void onRecord(std::string_view mode, const std::string& player, const std::string& bytes);
    void say(const std::string& line);
};

} // namespace quorzy
