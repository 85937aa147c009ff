/*
 * Mirrors each player's character, score, name and death between peers and applies the mode rules
 * on top. Sends go out as RPCs and the handlers set in the constructor store what arrives; update
 * then works from those stored values. A dead Companion player counts down in update, which leads
 * to CheckOtherPlayerAlive and PlayerRespawn, while a dead Challenge player refreshes the results
 * through GetAllPlayersScore and BackToHome. The static list all_ links a player id to its live
 * object, for of() and forEachOther().
 */
#include "multiplayer/NetworkCharacter.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/GameStateManager.h"
#include "game/Modes.h"
#include "game/MultiplayerLink.h"
#include "game/ObjectTests.h"
#include "game/ZerazuScript.h"
#include "game/score/ScoreAddingManager.h"
#include "multiplayer/MultiPlayerUIController.h"
#include "multiplayer/NetworkRunnerController.h"
#include "names/SavedKeys.h"

#include <algorithm>
#include <charconv>

namespace quorzy {

namespace rpcs = net::wire::rpcs;

namespace {

bool gameStarted() { return NetworkRunnerController::instance && NetworkRunnerController::instance->gameStart; }

std::string text(bool value) { return value ? "True" : "False"; }

// The child's child of a shadow slot that shows the shadow's character.
engine::SpriteRenderer* shadowSprite(engine::Object* slot) {
    // The slot must keep its nesting: first child, then that child's second child, which carries
    // the SpriteRenderer. Anything else gives null.
    if (!slot || slot->children().empty()) return nullptr;
    const auto& inner = slot->children()[0]->children();
    return inner.size() > 1 ? inner[1]->getComponent<engine::SpriteRenderer>() : nullptr;
}

// Player ids and character numbers index these lists directly, so a number outside them gives
// null: id 5 in a list of 5 has no entry.
template <class T> T* at(const std::vector<T*>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace

NetworkCharacter::NetworkCharacter(std::string_view defaultCharacter)
    : NetworkBehaviour(net::wire::kNetworkCharacterComponent),
      playerCharacter(*this, 0, defaultCharacter, [this] { SetPlayerCharacter(playerCharacter.str()); }) {
    handleRpc(rpcs::UpdatePlayerScore, [this](const net::wire::PlayerScore& p, net::RpcInfo) { myScore = p.score; });
    // Only the string is set here; the callback given to playerCharacter in the initializer list
    // turns it into visible art.
    handleRpc(rpcs::UpdateCharacterPreference, [this](const net::wire::CharacterPreference& p, net::RpcInfo) {
        playerCharacter.set(p.characterId.str());
    });
    handleRpc(rpcs::UpdatePlayerScoreAndName, [this](const net::wire::PlayerScoreAndName& p, net::RpcInfo) {
        playerName = p.name;
        myScore = p.score;
    });
    handleRpc(rpcs::UpdatePlayerDeath,
              [this](const net::wire::PlayerDeath& p, net::RpcInfo) { myPlayerDeadState = p.isDead; });
}

void NetworkCharacter::onCreate() {
    object().dontDestroyOnLoad();
    all_.push_back(this);
}

void NetworkCharacter::onDestroy() { std::erase(all_, this); }

NetworkCharacter* NetworkCharacter::of(net::PlayerRef player) {
    for (NetworkCharacter* c : all_) {
        const net::NetworkObject* o = c->networkObject();
        if (o && o->isValid() && o->inputAuthority() == player) return c;
    }
    return nullptr;
}

ZerazuScript* NetworkCharacter::avatar() const { return object().getComponent<ZerazuScript>(); }

bool NetworkCharacter::dead() const {
    const ZerazuScript* a = avatar();
    return a && a->Death;
}

template <class Visit> void NetworkCharacter::forEachOther(Visit visit) {
    net::NetworkRunner* session = runner();
    if (!session) return;
    const net::PlayerRef me = session->localPlayer();
    // Visits run on a copy of the player list, so a change to the session during a visit cannot
    // break the loop.
    for (net::PlayerRef player : std::vector(session->activePlayers())) {
        if (player == me) continue;
        if (NetworkCharacter* other = of(player)) visit(player, *other);
    }
}

void NetworkCharacter::spawned() { OnCharacterChange(); }

// Only the peer that controls this object announces its character; the copies on other peers
// return here and learn it from the RPC.
void NetworkCharacter::OnCharacterChange() {
    if (!hasInputAuthority() || !NetworkRunnerController::instance) return;
    const int character = NetworkRunnerController::instance->LocalPlayerCharacter();
    sendRpc(rpcs::UpdateCharacterPreference, {net::wire::FixedString<8>(std::to_string(character))});
    engine().log().line(std::to_string(character) + " is the index number we get");
}

// The whole text must be a number: "2" asks for character 2, while "2x" or an empty text falls
// back to 0. A number outside characterObjects also ends at 0, so CharacterIndex is a usable index
// whenever the list is not empty.
void NetworkCharacter::SetPlayerCharacter(const std::string& value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    CharacterIndex = error == std::errc{} && end == value.data() + value.size() ? parsed : 0;
    if (CharacterIndex < 0 || CharacterIndex >= static_cast<int>(characterObjects.size())) {
        engine().log().line("Character " + value + " has no art on " + object().name + "; showing character 0");
        CharacterIndex = 0;
    }
    for (std::size_t i = 0; i < characterObjects.size(); ++i)
        setShown(characterObjects[i], static_cast<int>(i) == CharacterIndex);
}

// Nothing is stored here: myPlayerDeadState changes only in the UpdatePlayerDeath handler.
void NetworkCharacter::OnPlayerDeath(bool isDead) { sendRpc(rpcs::UpdatePlayerDeath, {isDead}); }

void NetworkCharacter::GetScore(int score, const std::string& name) {
    sendRpc(rpcs::UpdatePlayerScoreAndName, {score, name});
}

void NetworkCharacter::update(float dt) {
    const bool started = gameStarted();
    if (started) invoke("ShadowPlayers", kShadowDelaySeconds, [this] { ShadowPlayers(); });
    const std::string mode = engine().prefs().getString(keys::kMode);
    if (dead() && mode == modes::kCompanion && Runningtimer) {
        Timer -= dt;
        engine().log().line(std::to_string(Timer) + " check");
        // With frames of 0.5 s the timer is 0 after 20 frames, which is not below 0; frame 21
        // brings -0.5 and runs the check. It then restarts at 10, so a check that found no partner
        // is repeated.
        if (Timer < 0) {
            CheckOtherPlayerAlive();
            Timer = kRespawnSeconds;
        }
    }
    if (dead() && mode == modes::kChallenge) GetAllPlayersScore();
    if (mode == modes::kCompanion && started) SyncSameScore();
}

void NetworkCharacter::CheckOtherPlayerAlive() {
    net::NetworkRunner* session = runner();
    if (!session) return;
    engine::Log& log = engine().log();
    log.line(std::to_string(session->activePlayers().size()) + " is in sessionn ");
    myplayerObject = multiplayer::localPlayer();
    const int me = session->localPlayer().id;
    forEachOther([&](net::PlayerRef player, NetworkCharacter& other) {
        log.line(std::to_string(me) + " is my player id " + std::to_string(player.id) + " is other player id ");
        // update runs this only for a dead avatar, so equal states are read as both dead. Nothing
        // here sets Runningtimer back to true: the countdown ends for good and the Companion Home
        // button unlocks.
        if (other.myPlayerDeadState == myPlayerDeadState) {
            log.line("All Died");
            Runningtimer = false;
            return;
        }
        log.line(text(dead()) + " is my player " + text(other.dead()) + " is other player");
        PlayerRespawn();
        log.line(" someone is alive");
    });
}

// Undoes the death on this peer first, then tells the others. Health restarts at 1 with the first
// heart shown again, and the game returns to its Intro state.
void NetworkCharacter::PlayerRespawn() {
    if (ZerazuScript* a = avatar()) {
        a->Death = false;
        a->Health = 1;
        if (!a->hearts.empty()) setShown(a->hearts.front(), true);
        setShown(a->DeathGUI, false);
        setShown(a->IntroGUI, true);
    }
    GameStateManager::GameState = GameState::Intro;
    if (ScoreAddingManager::instance) ScoreAddingManager::instance->playerAlive = true;
    if (auto* body = object().getComponent<engine::RigidBody>()) {
        // Without this the body could keep its speed from the fall and drift off the spawn point.
        body->gravityScale = 0;
        body->setVelocity({});
    }
    if (MultiPlayerUIController::instance) object().setPosition(MultiPlayerUIController::instance->playerSpawnPoint);
    // Children are addressed by position: 0 and 3 are shown, 4 is hidden. Reordering them in the
    // object would switch the wrong parts.
    const auto& parts = object().children();
    if (parts.size() > 0) setShown(parts[0], true);
    if (parts.size() > 3) setShown(parts[3], true);
    if (parts.size() > 4) setShown(parts[4], false);
    sendRpc(rpcs::UpdatePlayerDeath, {false});
}

void NetworkCharacter::SyncSameScore() {
    ScoreAddingManager* scores = ScoreAddingManager::instance;
    if (!scores) return;
    // A higher score another peer gave this character is kept, not overwritten by the local manager's:
    // otherwise a peer whose own frames keep resetting it never catches up with its partner.
    myScore = std::max(myScore, scores->myMultiplayerScore);
    myplayerObject = multiplayer::localPlayer();
    forEachOther([&](net::PlayerRef, NetworkCharacter& other) {
        // The lower side is raised: with 12 here and 9 on the partner, 12 goes to the partner's
        // character; with 9 here and 12 there, 12 goes to this one. Equal scores are sent as well,
        // without changing anything.
        if (other.myScore < myScore)
            other.sendRpc(rpcs::UpdatePlayerScore, {myScore});
        else
            sendRpc(rpcs::UpdatePlayerScore, {other.myScore});
    });
    if (scores->myScoreText) {
        scores->myScoreText->text = std::to_string(myScore);
        scores->myMultiplayerScore = myScore;
    }
}

void NetworkCharacter::GetAllPlayersScore() {
    net::NetworkRunner* session = runner();
    MultiPlayerUIController* ui = MultiPlayerUIController::instance;
    if (!session) return;
    engine::Log& log = engine().log();
    myplayerObject = multiplayer::localPlayer();
    const net::PlayerRef me = session->localPlayer();
    // Rows are addressed by player id, so a player's line stays in place whoever dies first; an id
    // with no row is skipped.
    const auto showLine = [ui](int id, int score, const std::string& name) {
        if (!ui) return;
        if (engine::UIText* s = at(ui->playerScore, id)) s->text = std::to_string(score);
        if (engine::UIText* n = at(ui->playerName, id)) n->text = name;
    };
    for (net::PlayerRef player : std::vector(session->activePlayers())) {
        if (player == me) {
            log.line(std::to_string(me.id) + " is my player id");
            showLine(me.id, myScore, playerName);
            continue;
        }
        NetworkCharacter* other = of(player);
        if (!other) continue;
        log.line(std::to_string(myScore) + " score " + std::to_string(other->myScore) + " score is this");
        log.line(std::to_string(player.id) + " is other player id ");
        if (other->myPlayerDeadState) showLine(player.id, other->myScore, other->playerName);
    }
    BackToHome();
}

// One living player keeps Home locked. A player whose character is not found does not hold it
// back, and nothing here sets challenge to true again.
void NetworkCharacter::BackToHome() {
    net::NetworkRunner* session = runner();
    if (!session) return;
    for (net::PlayerRef player : session->activePlayers()) {
        const NetworkCharacter* c = player == session->localPlayer() ? this : of(player);
        if (c && !c->myPlayerDeadState) return;
    }
    challenge = false;
}

void NetworkCharacter::ShadowPlayers() {
    net::NetworkRunner* session = runner();
    MultiPlayerUIController* ui = MultiPlayerUIController::instance;
    if (!session || !ui) return;
    myplayerObject = multiplayer::localPlayer();
    const int me = session->localPlayer().id;
    forEachOther([&](net::PlayerRef player, NetworkCharacter& other) {
        engine().log().line(std::to_string(me) + " is my player id " + std::to_string(player.id) +
                            " is other player id ");
        engine::Object* slot = at(ui->otherPlayers, player.id);
        setShown(slot, !other.myPlayerDeadState);
        engine::SpriteRenderer* shown = shadowSprite(slot);
        const engine::Object* character = at(other.characterObjects, other.CharacterIndex);
        const auto* art = character ? character->getComponent<engine::SpriteRenderer>() : nullptr;
        // Player 1 with CharacterIndex 2 gives otherPlayers[1] the sprite of its own
        // characterObjects[2]; if either renderer is missing, the slot keeps its old art.
        if (shown && art) shown->sprite = art->sprite;
    });
}

} // namespace quorzy
