// The avatar's contacts: pickups and gaps by trigger, hits and deaths by collision, and the death itself.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "game/GameStateManager.h"
#include "game/Modes.h"
#include "game/MultiplayerLink.h"
#include "game/ObjectTests.h"
#include "game/PlaySettings.h"
#include "game/ZerazuScript.h"
#include "game/powerups/FullPickupBonus.h"
#include "game/score/ScoreAddingManager.h"
#include "game/score/ScoreManagerScript.h"
#include "game/score/ScorePosts.h"
#include "names/SavedKeys.h"
#include "names/Tags.h"
#include "net/ConnectivityGate.h"
#include "net/NetworkAPImanager.h"

namespace quorzy {

namespace {
// Lifetime of the hit and death effects; spawnEffect schedules their removal itself, so callers
// keep no reference.
constexpr float kEffectSeconds = 3;
constexpr int kFullHearts = 5;
} // namespace

void ZerazuScript::onTriggerBegin(engine::Object& other) {
    // ZerazuDies sets the state to Dead, so contacts that arrive after it in the same frame
    // neither score nor cause a second death.
    if (GameStateManager::GameState != GameState::Playing) return;
    engine::World& world = engine().world();
    if (other.tag == tags::kPipeblank) {
        if (audio_) audio_->playOneShot(ScoredAudioClip);
        ScoreManagerScript::Score += 1;
    } else if (other.tag == tags::kEnemy) {
        // The shield only ignores the contact; the enemy stays in the world.
        if (isShield) return;
        engine().log().line("Hit by enemy " + other.name);
        ZerazuDies();
    } else if (other.tag == tags::kPower) {
        // The letter object is passed on whole and is not destroyed in this branch, unlike the
        // other pickups.
        pickUpMegaLetter(other);
    } else if (other.tag == tags::kPeanut) {
        // Without a score manager the peanut gives no point but is still removed.
        if (ScoreAddingManager* score = ScoreAddingManager::instance) {
            score->peanutPoint += 1;
            score->PeanutPoint();
        }
        world.destroy(other);
    } else if (other.tag == tags::kShield) {
        Shield();
        world.destroy(other);
    } else if (other.tag == tags::kBomb) {
        launchGrenade();
        world.destroy(other);
    } else if (other.tag == tags::kDrone) {
        droneCount += 1;
        Drone();
        world.destroy(other);
    } else if (other.tag == tags::kHeart) {
        pickUpHeart();
        world.destroy(other);
    }
}

// With 4 hearts a pickup gives the fifth; with 5 already there, Health stays and the bonus is
// given instead.
void ZerazuScript::pickUpHeart() {
    if (Health < kFullHearts) {
        Health += 1;
        return;
    }
    fullPickupBonus();
}

void ZerazuScript::onCollisionBegin(engine::Object& other) {
    if (GameStateManager::GameState != GameState::Playing) return;
    // The floor is tested without the shield, so a shielded avatar dies on it too; only
    // invincible, checked in ZerazuDies, prevents that.
    if (other.tag == tags::kFloor) {
        ZerazuDies();
    } else if (other.tag == tags::kBullet && !nameContains(other.name, "Helper") && !isShield) {
        Hit(other);
    } else if (other.tag == tags::kEnemy && !isShield) {
        ZerazuDies();
    }
}

// Takes the golden heart first and a normal heart only without one: at Health 1 a golden heart
// leaves 1, and the next hit brings 0 and death. Each exit destroys the bullet, so one bullet
// counts once.
void ZerazuScript::Hit(engine::Object& bullet) {
    if (invincible) {
        engine().log().line("Invincible: hit by " + bullet.name + " ignored");
        engine().world().destroy(bullet);
        return;
    }
    spawnEffect(hitEffect);
    if (goldenHeart)
        goldenHeart = false;
    else
        Health -= 1;
    // A hit also costs the weapon upgrades, even when the golden heart absorbed it. SetBullets
    // takes the index, one below the count.
    numberOfBullets = 1;
    SetBullets(0);
    if (audio_) audio_->playOneShot(hitAudioClip);
    engine().world().destroy(bullet);
    if (Health <= 0 && !Death) {
        Death = true;
        ZerazuDies();
        if (!multiplayer::gameStart()) setShown(drone, false);
    }
}

// The single way to die, for the floor, enemies and the last heart. The state turns to Dead only
// near the end, and the posting of the score goes on in a sequence of its own.
void ZerazuScript::ZerazuDies() {
    if (invincible) {
        engine().log().line("Invincible: death ignored");
        return;
    }
    if (DeathGUI) DeathGUI->setActive(true);
    // Enemy and floor deaths arrive with hearts left; zero here makes showHearts grey the whole
    // row.
    Health = 0;
    Death = true;
    const bool multiplayerGame = multiplayer::gameStart();
    if (!multiplayerGame) setShown(helper, false);
    spawnEffect(dieEffect);
    setShown(IntroGUI, false);
    if (audio_) audio_->playOneShot(DeathAudioClip);
    const auto& parts = object().children();
    if (multiplayerGame) {
        const int score = ScoreAddingManager::instance ? ScoreAddingManager::instance->myMultiplayerScore : 0;
        // Death is already true at this point, and that value is what the other players receive.
        multiplayer::reportDeath(object(), Death, score, engine().prefs().getString(keys::kUserName));
        // The player object's body (child 0) and aura (child 3) go; the wreck shows instead.
        if (parts.size() > 0) setShown(parts[0], false);
        if (parts.size() > 3) setShown(parts[3], false);
    } else if (!parts.empty() && !parts[0]->children().empty()) {
        // In a single-player level the visible body is one level deeper, the first child of the
        // first child. The size tests let an avatar without these parts die as well.
        setShown(parts[0]->children()[0], false);
    }
    if (destroyed) destroyed->setActive(true);
    // From here on the contact handlers return early and flightControl neither moves the avatar
    // nor takes taps.
    GameStateManager::GameState = GameState::Dead;
    if (ScoreAddingManager* score = ScoreAddingManager::instance) score->playerAlive = false;
    startSequence(ZerazuDiesNow());
    if (NetworkAPImanager* api = NetworkAPImanager::instance)
        api->UpdateData(std::string(keys::kTotalPeanuts), engine().prefs().getInt(keys::kTotalPeanuts));
}

// Posts the score in steps: a short wait, the assist check, the connectivity check, then the board
// that belongs to the mode. Modes other than megamode and play&earn post nothing.
engine::Sequence ZerazuScript::ZerazuDiesNow() {
    co_await engine::wait(0.01);
    if (!play_settings::mayPostRun(engine().prefs())) {
        engine().log().line("Assist run: not posted to the boards");
        co_return;
    }
    // Read before the connectivity check is awaited, so a change during that wait does not alter
    // what is posted.
    const int score = ScoreAddingManager::instance ? ScoreAddingManager::instance->ScoreAPI : 0;
    // The callback fills Internet, which must not be relied on before this await has finished.
    co_await startConnectivityCheck(*this, [this](bool connected) { Internet = connected; });
    NetworkAPImanager* api = NetworkAPImanager::instance;
    // The replies may come after this level is gone, so the callbacks hold only the engine's log.
    engine::Log& log = engine().log();
    // Builds a reply callback. It owns a copy of the text, because the reply can come after this
    // sequence and its locals have ended.
    auto done = [&log](std::string line) {
        return [&log, line] {
            log.line(line);
            hideInternetLoadingPanel();
        };
    };
    // A posted score is followed by the attempt's run record, so that the backend can verify it.
    auto posted = [&done](std::string line, std::string_view board) {
        // The board name is copied into a string for the same reason, and the inner callback is
        // held by value instead of through the local done.
        return [then = done(std::move(line)), board = std::string(board)] {
            then();
            scorePosts::posted(board);
        };
    };
    if (Internet && api && check == modes::kMega) {
        api->UpdateScore(score, posted(std::to_string(score) + " My Score in MEGA api", net::kMegaBoard),
                         done("MEGA Api not working"));
    } else if (Internet && api && check == modes::kPlayAndEarn) {
        api->UpdateScoreQuorzy(score, posted(std::to_string(score) + " My Score in QUORZY api", net::kQuorzyBoard),
                               done("QUORZY Api not working"));
    } else {
        // No request was sent on this path, so no reply will hide the panel.
        hideInternetLoadingPanel();
    }
}

// An effect the scene did not set is skipped. The spawned object is placed where the avatar is and
// does not become its child, so hiding the avatar's parts leaves it visible.
void ZerazuScript::spawnEffect(const engine::Template& effect) {
    if (!effect) return;
    engine::Object& spawned = engine().world().instantiate(effect, object().position());
    spawned.setRotation(object().rotation());
    engine().world().destroy(spawned, kEffectSeconds);
}

} // namespace quorzy
