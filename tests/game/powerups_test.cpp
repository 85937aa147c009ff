// Weapon levels, shields, boosters and the MEGA letters on the real level.
#include "tests/game/ArmedLevel.h"

#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "game/powerups/HelperScript.h"
#include "names/Tags.h"
#include "scenes/PowerUpTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using armed_level::Level;
using quorzy::scenes::pickups;

// Weapons are counted from 0, and -1 means that none is shown. The free modes stay at -1 until a
// boss battle begins. The bullet count is separate from the shown weapon: freemode after a
// continue has 2 bullets, yet shows weapon 0 in the battle.
TEST(Weapon, EachModeStartsAtItsLevelAndFreePlayFiresOnlyAtBosses) {
    const struct {
        const char* mode;
        const char* continueOption;
        int shown; // at set-up
        int shownInBattle;
        int numberOfBullets;
    } cases[] = {
        {"megamode", "yes", 0, 0, 1},  {"play&earn", "yes", 0, 0, 1},  {"", "yes", 0, 0, 1},
        {"freemode", "yes", -1, 0, 1}, {"Challenge", "yes", -1, 0, 1}, {"Companion", "yes", -1, 0, 1},
        {"megamode", "no", 1, 1, 2},   {"freemode", "no", -1, 0, 2}, // after a continue
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " continue " + c.continueOption);
        // The continue option goes in with the saved values, because the level reads it while it
        // is being set up.
        Level level(c.mode, {{"continueoption", c.continueOption}});
        EXPECT_EQ(level.shownWeapon(), c.shown);
        EXPECT_EQ(level.avatar->numberOfBullets, c.numberOfBullets);
        // The flag is raised by hand, without a boss, and the avatar gets two frames to react to
        // it.
        level.spawner->bossBattle = true;
        level.e.frames(2);
        EXPECT_EQ(level.shownWeapon(), c.shownInBattle);
    }
}

TEST(Weapon, LettersClimbToTheTopLevelAndAHitDropsToTheFirst) {
    Level level("megamode");
    level.start();
    // Weapon and bullet count climb together, the count being one higher: the first letter gives
    // weapon 1 with 2 bullets, the fourth weapon 4 with 5, and the fifth changes nothing.
    const int expectedShown[] = {1, 2, 3, 4, 4};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Without this the fourth letter would complete the word, which also brings a shield and a
        // higher multiplier.
        level.avatar->MegaLetterCount = 0; // no completion between the letters
        level.give(pickups().letters[0]);
        EXPECT_EQ(level.shownWeapon(), expectedShown[i]);
        EXPECT_EQ(level.avatar->numberOfBullets, std::min(2 + i, 5));
    }
    engine::Object& bullet = level.e.world().create("EnemyBullet");
    bullet.tag = quorzy::tags::kBullet;
    // The hit is delivered by a direct call, so the bullet needs no collider or position. It takes
    // the weapon from 4 straight back to 0, not down by one level.
    level.avatar->Hit(bullet);
    EXPECT_EQ(level.shownWeapon(), 0);
    EXPECT_EQ(level.avatar->numberOfBullets, 1);
}

TEST(Weapon, TheShownLevelFiresBulletsThatAreDestroyedAgain) {
    Level level("megamode");
    level.start();
    level.seconds(1);
    EXPECT_NE(level.e.world().find("ZerazuBullet"), nullptr);
    level.avatar->SetBullets(-1); // out of range: the first level
    EXPECT_EQ(level.shownWeapon(), 0);
    // With a weapon still firing, a new bullet could be in flight whenever the world is searched.
    // Hiding them all lets the final check show that the earlier bullets were removed.
    for (engine::Object* weapon : level.avatar->bullets) weapon->setActive(false);
    level.seconds(2);
    EXPECT_EQ(level.e.world().find("ZerazuBullet"), nullptr) << "hidden weapons fire nothing; old bullets are gone";
}

// The second pickup comes 5 s in. If it restarted the time, the shield would run to about 15 s;
// instead it is still up near 9.8 s and down by about 10.1 s.
TEST(Shield, LastsTenSecondsAndASecondPickupOnlyScores) {
    Level level("megamode");
    level.start();
    level.give(pickups().shield);
    EXPECT_TRUE(level.avatar->isShield);
    level.seconds(5);
    const int before = level.score->myScore;
    level.give(pickups().shield);
    EXPECT_EQ(level.score->myScore, before + 100) << "a running shield is not lengthened";
    level.seconds(4.8);
    EXPECT_TRUE(level.avatar->isShield);
    level.seconds(0.3);
    EXPECT_FALSE(level.avatar->isShield);
    // The flag and the visible shield object are separate state, and both must be cleared.
    EXPECT_FALSE(level.avatar->shield->activeSelf());
}

// The two shields share the isShield flag but show different objects, supershield for the booster
// and shield for the pickup, so the objects tell which one is running.
TEST(Shield, ThePickupGivesNothingUnderTheBoosterShieldWhichLastsAMinute) {
    Level level("play&earn", {{"totalpeanuts", "1000"}});
    // Booster 3 costs 1000, the whole balance here. It is bought first, then the panel is closed
    // and the run started.
    level.avatar->boosters(3);
    level.avatar->CloseBoosterPanel();
    level.start();
    EXPECT_TRUE(level.avatar->supershield->activeSelf());
    const int before = level.score->myScore;
    level.give(pickups().shield);
    // Under the booster shield the pickup does not even score, unlike a second pickup under an
    // ordinary shield, which gives 100.
    EXPECT_EQ(level.score->myScore, before);
    EXPECT_FALSE(level.avatar->shield->activeSelf());
    level.seconds(59.8);
    EXPECT_TRUE(level.avatar->isShield);
    level.seconds(0.3);
    EXPECT_FALSE(level.avatar->isShield);
}

TEST(Shield, TheBonusRoundFliesTheSuperShipShieldedForFifteenSeconds) {
    Level level("play&earn");
    level.avatar->CloseBoosterPanel();
    level.start();
    level.score->myScore = 100000;
    // Setting the score alone starts nothing, since the threshold is checked in AddScore. This
    // step makes it 100100, just above the 100000 at which the bonus round begins.
    level.score->AddScore();
    level.e.frame();
    EXPECT_TRUE(level.avatar->SuperShip->activeSelf());
    // The super ship and the jump particles take turns: one is hidden while the other is shown,
    // and both change back when the round ends.
    EXPECT_FALSE(level.avatar->jumpParticlePos->activeSelf());
    level.seconds(14.8);
    EXPECT_TRUE(level.avatar->isShield);
    EXPECT_TRUE(level.avatar->shield->activeSelf());
    level.seconds(0.3);
    EXPECT_FALSE(level.avatar->isShield);
    EXPECT_FALSE(level.avatar->SuperShip->activeSelf());
    EXPECT_TRUE(level.avatar->jumpParticlePos->activeSelf());
}

// The prices are 100 for boosters 1 and 2 and 1000 for booster 3, and a balance equal to the price
// is enough. Booster 7 does not exist, so even 5000 peanuts stay untouched.
TEST(Boosters, EachCostsItsPeanutsOnceAndNothingBelowThePrice) {
    const struct {
        int booster;
        int balance;
        int left;
        bool bought;
    } cases[] = {{1, 100, 0, true},  {1, 99, 99, false},   {2, 250, 150, true},
                 {3, 1000, 0, true}, {3, 999, 999, false}, {7, 5000, 5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "booster " << c.booster << " with " << c.balance);
        Level level("play&earn", {{"totalpeanuts", std::to_string(c.balance)}});
        level.avatar->boosters(c.booster);
        EXPECT_EQ(level.e->prefs().getInt("totalpeanuts"), c.left);
        // A purchase disables a booster button, so a button that can no longer be pressed is the
        // sign that something was bought.
        const bool anyUsed = std::any_of(level.avatar->boostersButton.begin(), level.avatar->boostersButton.end(),
                                         [](const engine::UIButton* b) { return !b->interactable; });
        EXPECT_EQ(anyUsed, c.bought);
        if (c.booster == 1) {
            EXPECT_EQ(level.avatar->hasGoldenHeart(), c.bought);
        } else if (c.booster == 2) {
            // The weapon booster moves the avatar from weapon 0 to weapon 1.
            EXPECT_EQ(level.shownWeapon(), 1);
        } else if (c.booster == 3) {
            EXPECT_EQ(level.avatar->boosterShield, c.bought);
        }
    }
}

// A bought booster sends the new balance to the backend at once; one the player cannot afford sends nothing.
TEST(Boosters, ABoughtBoosterUploadsTheNewBalance) {
    const struct {
        const char* button;
        int balance;
        const char* sent; // empty: nothing sent
    } cases[] = {{"BoosterGoldenHeart", 100, "totalpeanuts 0 Update data success"},
                 {"BoosterWeapon", 250, "totalpeanuts 150 Update data success"},
                 {"BoosterShield", 1200, "totalpeanuts 200 Update data success"},
                 {"BoosterShield", 999, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " with " << c.balance);
        Level level("play&earn", {{"totalpeanuts", std::to_string(c.balance)}});
        // The purchase goes through the real button, which also covers its link to the avatar. No
        // frame runs before the log is read, so the upload has to happen within the press itself.
        level.e.world().find(c.button)->getComponent<engine::UIButton>()->press();
        const auto& log = level.e->log().lines();
        // Counting by the start and end of the line catches an upload with any balance, so a
        // second one or one with a wrong number is noticed. The exact line is looked for
        // separately below.
        const auto uploads = std::count_if(log.begin(), log.end(), [](const std::string& l) {
            return l.starts_with("totalpeanuts ") && l.ends_with("Update data success");
        });
        EXPECT_EQ(uploads, *c.sent ? 1 : 0);
        if (*c.sent) {
            EXPECT_NE(std::find(log.begin(), log.end(), c.sent), log.end());
        }
    }
}

TEST(Boosters, ThePeanutCounterShowsTheBalanceFromTheFrameAfterABuy) {
    Level level("play&earn", {{"totalpeanuts", "250"}});
    const auto* counter = level.e.world().find("PeanutsText")->getComponent<engine::UIText>();
    // The saved balance must be on the counter before any frame has run.
    EXPECT_EQ("250", counter->text);
    level.e.world().find("BoosterWeapon")->getComponent<engine::UIButton>()->press();
    level.e.frame();
    EXPECT_EQ("150", counter->text);
}

TEST(Pickups, AHeartAtFullHeartsScoresAndBelowItHeals) {
    // Five hearts are the maximum. At 5 the heart turns into 100 points, while at 4 or 2 it adds
    // one heart and no points.
    const struct { int hearts, heartsAfter, points; } cases[] = {{5, 5, 100}, {4, 5, 0}, {2, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hearts);
        Level level("megamode");
        level.start();
        level.avatar->Health = c.hearts;
        const int before = level.score->myScore;
        level.give(pickups().heart);
        EXPECT_EQ(level.avatar->Health, c.heartsAfter);
        EXPECT_EQ(level.score->myScore - before, c.points);
        // Longevity is counted by scoring steps, so it appears once when the heart scores and not
        // at all when it heals.
        EXPECT_EQ(std::count(level.achievements.begin(), level.achievements.end(), "Longevity Achievement Hard"),
                  c.points ? 1 : 0);
    }
}

TEST(Boosters, TheGoldenHeartTakesTheNextHitInsteadOfAHeart) {
    Level level("play&earn", {{"totalpeanuts", "100"}});
    // The booster is bought with the whole balance while its panel is still open, before the run
    // starts.
    level.e.world().find("BoosterGoldenHeart")->getComponent<engine::UIButton>()->press();
    level.avatar->CloseBoosterPanel();
    level.start();
    engine::Object& bullet = level.e.world().create("EnemyBullet");
    bullet.tag = quorzy::tags::kBullet;
    level.avatar->Hit(bullet);
    // Both sides are checked: the hearts stay at 5 and the golden heart is used up, so it covers
    // one hit only.
    EXPECT_EQ(level.avatar->Health, 5);
    EXPECT_FALSE(level.avatar->hasGoldenHeart());
}

TEST(Mega, TheFourthLetterRaisesTheMultiplierShieldsHealsAndShowersPeanuts) {
    // Completing the word heals 2 hearts to 3 but leaves 4 at 4, unlike a heart pickup, which
    // raises 4 to 5. The flawless mission is reported only for the row with all 5 hearts.
    const struct {
        int health;
        int healthAfter;
        bool flawlessMission;
    } cases[] = {{5, 5, true}, {4, 4, false}, {2, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " hearts");
        Level level("megamode");
        level.start();
        level.avatar->Health = c.health;
        for (int i = 0; i < 3; ++i) level.give(pickups().letters[static_cast<std::size_t>(i)]);
        // Every letter is written to the saved count, but three of them do not change the
        // multiplier yet.
        EXPECT_EQ(level.e->prefs().getInt("MegaCount"), 3);
        EXPECT_EQ(level.score->scoreMultiplier, 1);
        level.give(pickups().letters[3]);
        EXPECT_EQ(level.score->scoreMultiplier, 2);
        EXPECT_EQ(level.avatar->levelCount, 2);
        // Completion sets the count in memory and the saved one back to 0 together, so a later
        // level does not begin with a finished word.
        EXPECT_EQ(level.avatar->MegaLetterCount, 0);
        EXPECT_EQ(level.e->prefs().getInt("MegaCount"), 0);
        EXPECT_EQ(level.avatar->Health, c.healthAfter);
        EXPECT_TRUE(level.avatar->isShield);
        for (engine::Object* slot : level.avatar->megaTextPanel->children()) EXPECT_FALSE(slot->activeSelf());
        // Peanuts that land on the avatar at once are collected; together with the rest they make twenty.
        EXPECT_EQ(level.e.world().findAllWithTag("peanut").size() + static_cast<std::size_t>(level.score->peanutPoint),
                  20u);
        // The missions are counted rather than just looked up, so a word reported twice would
        // fail.
        EXPECT_EQ(std::count(level.missions.begin(), level.missions.end(), "Hit Mega"), 1);
        EXPECT_EQ(std::count(level.missions.begin(), level.missions.end(), "Collect MEGA without losing a heart"),
                  c.flawlessMission ? 1 : 0);
        level.seconds(11);
        EXPECT_TRUE(level.e.world().findAllWithTag("peanut").empty()) << "the burst is cleared after its delay";
    }
}

// If -3 were kept, four letters would only bring the count to 1 and the word would never complete.
// Both the field and the saved value must be back at 0 before the first letter.
TEST(Mega, ASavedCountBelowZeroStartsTheWordAfresh) {
    Level level("megamode", {{"MegaCount", "-3"}});
    EXPECT_EQ(level.avatar->MegaLetterCount, 0);
    EXPECT_EQ(level.e->prefs().getInt("MegaCount"), 0);
    level.start();
    for (const auto& letter : pickups().letters) level.give(letter);
    EXPECT_EQ(std::count(level.missions.begin(), level.missions.end(), "Hit Mega"), 1) << "four letters make the word";
}

TEST(Boosters, ThePeanutOfferShowsItsNoAdvertMessageOverTheBoosterPanel) {
    Level level("play&earn");
    // In this mode the booster panel is already open when the level is set up, so nothing has to
    // be started first.
    ASSERT_TRUE(level.avatar->boosterPanel->activeInHierarchy());
    level.e.world().find("BoosterPeanuts")->getComponent<engine::UIButton>()->press();
    level.e.frame();
    const engine::Object* message = level.e.world().find("NoAdsMsgForPeanuts");
    ASSERT_NE(message, nullptr);
    // The whole parent chain is checked, because a message that is active under a hidden parent
    // would not be visible. It must be gone again about 3 s later.
    EXPECT_TRUE(message->activeInHierarchy()) << "seen while the game-over panel is hidden";
    level.seconds(3.1);
    EXPECT_FALSE(message->activeInHierarchy());
}

// Each level count shows its own set of four letter images: levels 2 to 5 from the start of the list on,
// level 1 the last set, anything else the first.
TEST(Mega, EachLevelCountShowsItsSetOfLetterImages) {
    // For levels 2 to 5 the first image is (level - 2) * 4, so level 3 starts at 4 and shows
    // images 4 to 7. Level 1 starts at 16, and both 0 and 6 fall back to 0.
    const struct {
        int levelCount;
        std::size_t firstImage;
    } cases[] = {{1, 16}, {2, 0}, {3, 4}, {4, 8}, {5, 12}, {6, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelCount);
        Level level("megamode");
        level.start();
        // The level count is set before the letter is given, because collecting the letter is what
        // puts the images on the slots.
        level.avatar->levelCount = c.levelCount;
        level.give(pickups().letters[0]);
        const auto& slots = level.avatar->megaTextPanel->children();
        EXPECT_TRUE(slots[0]->activeSelf());
        EXPECT_FALSE(slots[1]->activeSelf());
        // All four slots get their images with the first letter, although only slot 0 is shown.
        // The image sits on each slot's first child.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(slots[i]->children()[0]->getComponent<engine::UIImage>()->sprite,
                      level.avatar->megaImage[c.firstImage + i])
                << "slot " << i;
    }
}

// The word raises the multiplier up to 10 and the image set up to 5, and no further.
TEST(Mega, TheWordRaisesTheMultiplierAndTheImageSetUpToTheirCaps) {
    // In the middle row both values reach their caps in the same word, 9 to 10 and 4 to 5. In the
    // last row both are already there and must stay.
    const struct {
        int multiplier, levelCount;
        int multiplierAfter, levelCountAfter;
    } cases[] = {{1, 1, 2, 2}, {9, 4, 10, 5}, {10, 5, 10, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x" << c.multiplier << " set " << c.levelCount);
        Level level("megamode");
        level.start();
        level.score->scoreMultiplier = c.multiplier;
        level.avatar->levelCount = c.levelCount;
        for (const auto& letter : pickups().letters) level.give(letter);
        EXPECT_EQ(level.score->scoreMultiplier, c.multiplierAfter);
        EXPECT_EQ(level.avatar->levelCount, c.levelCountAfter);
    }
}

// The drone count keeps rising with each pickup even though the second one brings no other drone,
// only 100 points.
TEST(Drone, TheFirstPickupShowsTheDroneWhichFiresAndTheSecondOnlyScores) {
    Level level("megamode");
    level.start();
    level.give(pickups().drone);
    EXPECT_TRUE(level.avatar->drone->activeSelf());
    EXPECT_EQ(level.avatar->droneCount, 1);
    level.seconds(1);
    EXPECT_NE(level.e.world().find("DroneBullet"), nullptr);
    // The score is read just before the second pickup, so points gained during the second of
    // firing are not counted as its own.
    const int before = level.score->myScore;
    level.give(pickups().drone);
    EXPECT_EQ(level.score->myScore, before + 100);
    EXPECT_EQ(level.avatar->droneCount, 2);
}

TEST(Grenade, FliesForwardExplodesOnTheFirstEnemyAndLingersASecond) {
    Level level("megamode");
    level.start();
    // The avatar's own bullets could otherwise reach the enemy first, and the kill would not prove
    // anything about the grenade.
    for (engine::Object* weapon : level.avatar->bullets) weapon->setActive(false);
    level.give(pickups().bomb);
    engine::Object* grenade = level.e.world().find("grenade");
    ASSERT_NE(grenade, nullptr);
    EXPECT_FLOAT_EQ(grenade->rotation(), 135);
    const float x0 = grenade->position().x;
    level.seconds(0.5);
    // In half a second it covers 5 * 0.5 = 2.5 units along x, so its rotation of 135 degrees does
    // not steer the flight.
    EXPECT_NEAR(grenade->position().x - x0, 2.5f, 0.2f) << "5 units a second, straight ahead";
    engine::Object& enemy = level.e.world().create("GlompEnemy");
    enemy.tag = quorzy::tags::kEnemy;
    enemy.addComponent<engine::CircleCollider>().isTrigger = true;
    // The enemy is put on the grenade only after the flight has been measured, so the explosion
    // comes at a known moment.
    enemy.setPosition(grenade->position());
    level.e.frames(3);
    EXPECT_EQ(level.e.world().find("GlompEnemy"), nullptr);
    EXPECT_NE(level.e.world().find("GrenadeBlast"), nullptr);
    // This outlasts the second for which the spent grenade and its blast remain, and both must
    // then be gone.
    level.seconds(1.1);
    EXPECT_EQ(level.e.world().find("grenade"), nullptr);
    EXPECT_EQ(level.e.world().find("GrenadeBlast"), nullptr);
}

TEST(Helper, PullsOnePickupAtATimeTowardTheAvatarAndLeavesEnemiesAlone) {
    Level level("play&earn");
    level.avatar->CloseBoosterPanel();
    level.start();
    auto* helper = level.avatar->helper->getComponent<quorzy::HelperScript>();
    ASSERT_TRUE(level.avatar->helper->activeSelf());
    engine::Object& enemy = level.e.world().create("GlompEnemy");
    // The enemy gets a trigger circle and is placed right on the helper, so contact is certain and
    // only the choice of target is tested.
    enemy.addComponent<engine::CircleCollider>().isTrigger = true;
    enemy.setPosition(level.avatar->helper->position());
    level.e.frames(3);
    EXPECT_EQ(helper->magnetObject, nullptr);
    // The enemy is taken away before the shield appears, which leaves the pickup as the helper's
    // only new contact.
    level.e.world().destroy(enemy);
    engine::Object& shield = level.e.world().instantiate(pickups().shield, level.avatar->helper->position());
    level.e.frames(2);
    EXPECT_EQ(helper->magnetObject, &shield);
    EXPECT_TRUE(level.e.world().find("MagnetLine") != nullptr);
    level.seconds(1);
    // The shield object may no longer exist here, so it is searched for by name rather than
    // through the reference taken above.
    EXPECT_EQ(level.e.world().find("ShieldPickup"), nullptr) << "pulled onto the avatar and taken";
    EXPECT_TRUE(level.avatar->isShield);
    EXPECT_EQ(helper->magnetObject, nullptr);
    EXPECT_EQ(level.e.world().find("MagnetLine"), nullptr);
}

// A pickup's memory may go to the next object made once the pickup is removed; the helper must not take
// that object for the pickup it was pulling.
TEST(Helper, LetsGoOfARemovedPickupEvenWhenTheNextObjectTakesItsPlace) {
    Level level("play&earn");
    level.avatar->CloseBoosterPanel();
    level.start();
    auto* helper = level.avatar->helper->getComponent<quorzy::HelperScript>();
    engine::World& world = level.e.world();
    // This pickup has no tag, so the helper must recognise it by its name.
    engine::Object& bomb = world.create("BombPickup");
    bomb.addComponent<engine::CircleCollider>().isTrigger = true;
    bomb.setPosition(level.avatar->helper->position());
    level.e.frames(2);
    ASSERT_EQ(helper->magnetObject, &bomb);
    // Removed between two updates of the helper, as a clean-up or a lifetime does, among enough others that
    // their memory is given back at once.
    for (int i = 0; i < 2000; ++i) world.destroy(world.create("Spent"));
    world.destroy(bomb);
    // Destroying is deferred, and this call carries it out now. Without it the bomb would still
    // hold its memory when the next object is made. From here on the bomb reference must not be
    // used.
    world.flushDestroys();
    engine::Object& next = world.create("Obstacle");
    const engine::Vec3 placed{level.avatar->object().position().x + 8, 3, 0};
    // The new object is placed 8 units ahead of the avatar, away from the helper, so any movement
    // of it could only come from a stale target. The checks hold whether or not it gets the bomb's
    // old address.
    next.setPosition(placed);
    level.e.frames(2);
    EXPECT_NE(helper->magnetObject, &next);
    EXPECT_EQ(next.position().x, placed.x) << "not pulled";
    EXPECT_EQ(world.find("MagnetLine"), nullptr);
}

// The pull holds exactly as long as the contact: a pickup carried just out of the helper's circle is let
// go at once and stays where it was left.
TEST(Helper, LetsGoWhenThePickupsContactEnds) {
    Level level("play&earn");
    level.avatar->CloseBoosterPanel();
    level.start();
    engine::Object& helperObject = *level.avatar->helper;
    auto* helper = helperObject.getComponent<quorzy::HelperScript>();
    // Both radii are read from the colliders, so the distance below follows if either circle is
    // resized.
    const float reach = helperObject.getComponent<engine::CircleCollider>()->radius;
    engine::Object& shield = level.e.world().instantiate(pickups().shield, helperObject.position());
    const float pickupRadius = shield.getComponent<engine::CircleCollider>()->radius;
    level.e.frames(2);
    ASSERT_EQ(helper->magnetObject, &shield);

    // Just past touching, on the side away from the avatar.
    const engine::Vec3 h = helperObject.position(), a = level.avatar->object().position();
    // Dividing by the length gives the direction from the avatar to the helper, so the two must
    // not stand on the same spot. With dx 3 and dy 4 the direction is (0.6, 0.8), and radii adding
    // up to 1 give a gap of 1.1 and a shift of (0.66, 0.88).
    const float dx = h.x - a.x, dy = h.y - a.y, length = std::hypot(dx, dy);
    const float gap = reach + pickupRadius + 0.1f;
    const engine::Vec3 leftAt{h.x + dx / length * gap, h.y + dy / length * gap, 0};
    shield.setPosition(leftAt);
    // A single frame is run on purpose: the contact must end and the target be cleared before the
    // pickup is pulled even once.
    level.e.frames(1);
    EXPECT_EQ(helper->magnetObject, nullptr);
    EXPECT_EQ(shield.position().x, leftAt.x) << "not pulled once let go";
    EXPECT_EQ(level.e.world().find("MagnetLine"), nullptr);
}

TEST(Pickups, APickupTouchingTwiceInOneStepIsTakenOnce) {
    const struct { const char* tag; } cases[] = {{"Heart"}, {"Drone"}, {"power"}, {"Shield"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Level level("megamode");
        level.start();
        // Three hearts leave room for two more, so a heart taken twice would show as 5 instead of
        // stopping at the maximum.
        level.avatar->Health = 3;
        engine::Object& pickup = level.e.world().create("DoublePickup");
        pickup.tag = c.tag;
        // Two circles of radius 0.2, shifted 0.05 to either side, both cover the pickup's centre.
        // Placed on the avatar, they give two contacts in the same step.
        for (float offset : {-0.05f, 0.05f}) {
            auto& circle = pickup.addComponent<engine::CircleCollider>();
            circle.radius = 0.2f;
            circle.offset = {offset, 0};
            circle.isTrigger = true;
        }
        pickup.setPosition(level.avatar->object().position());
        const int score = level.score->myScore;
        level.e.frames(3);
        EXPECT_EQ(level.e.world().find("DoublePickup"), nullptr);
        const std::string tag = c.tag;
        EXPECT_EQ(level.avatar->Health, tag == "Heart" ? 4 : 3);
        EXPECT_EQ(level.avatar->droneCount, tag == "Drone" ? 1 : 0);
        EXPECT_EQ(level.avatar->MegaLetterCount, tag == "power" ? 1 : 0);
        // A second drone or shield would have been worth 100 points, so an unchanged score shows
        // that the repeat contact was ignored. For the shield this is the check that matters.
        EXPECT_EQ(level.score->myScore, score) << "no second pickup turned into points";
    }
}

} // namespace
