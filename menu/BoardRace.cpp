/*
 * Leads from a board row to a ghost race: the row's parent gives the board and its text the
 * player, then the downloaded bytes are decoded and checked before anything in the world changes.
 * An accepted run is parked on an object that outlives the menu scene, and the menu is told to
 * enter the mode. Each stage writes to the same message line, replacing the one before.
 */
#include "menu/BoardRace.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/Modes.h"
#include "menu/BoardRow.h"
#include "menu/LeaderBoard.h"
#include "menu/MainMenuScript.h"
#include "names/Scenes.h"
#include "net/RunRecordDownload.h"
#include "replay/PendingRace.h"
#include "replay/RecordCodec.h"

#include <cstdint>
#include <span>

namespace quorzy {

namespace {
// A board's name in the backend's paths and the mode whose runs it ranks.
struct BoardOfRow {
    std::string name;
    std::string_view mode;
};
} // namespace

void BoardRace::say(const std::string& line) {
    if (message) message->text = line;
}

void BoardRace::raceRow(const engine::Object& row) {
    if (!board) return;
    // Only the parent tells the boards apart: a row not directly under QuorzyContent counts as a
    // MEGA row.
    const bool quorzy = row.parent() == board->QuorzyContent;
    const BoardOfRow which = quorzy ? BoardOfRow{"quorzy", modes::kPlayAndEarn} : BoardOfRow{"mega", modes::kMega};
    // The MEGA board's rows carry no user name; their name is the player's.
    const engine::UIText* player = boardRowText(row, quorzy ? BoardRowPart::UserName : BoardRowPart::Name);
    if (!player || player->text.empty()) {
        say("This row has no player to race");
        return;
    }
    // Copied, because a board refresh can destroy the row before the answer arrives.
    const std::string name = player->text;
    say("Fetching " + name + "'s run...");
    // The request ends with this component (or its panel hidden): no answer comes after that.
    downloadRunRecord(
        *this, which.name, name, [this, which, name](const std::string& bytes) { onRecord(which.mode, name, bytes); },
        [this, name](const std::string& why) { say("Can't race " + name + "'s run: " + why); });
}

void BoardRace::onRecord(std::string_view mode, const std::string& player, const std::string& bytes) {
    const std::string refused = "Can't race " + player + "'s run: ";
    auto record = replay::decodeRecord(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!record) {
        say(refused + record.error());
        return;
    }
    if (record->mode() != mode || record->start.sceneName != scenes::kLevel.name) {
        say(refused + "it is not a run of this board");
        return;
    }
    engine::World& world = object().world();
    // A run still waiting from an earlier choice gives way to this one.
    if (auto* earlier = world.findComponent<replay::PendingRace>()) world.destroy(earlier->object());
    engine::Object& holder = world.create("PendingRace");
    // Without this the holder would go away with the menu scene, and the run with it.
    holder.dontDestroyOnLoad();
    holder.addComponent<replay::PendingRace>().record = std::move(*record);
    say("Racing " + player + "'s run");
    // Comes last, so the run is already in place when the mode is entered.
    if (MainMenuScript* menu = MainMenuScript::Instance) menu->SetMode(std::string(mode));
}

} // namespace quorzy
