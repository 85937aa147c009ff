/*
 * Runs whole engine frames and checks which contact callbacks reach which objects, how bodies move
 * and how many bodies exist. The fixture holds an engine with null render and audio backends; a
 * test builds objects, gives them colliders and bodies, runs frames of 1/60 s and reads the
 * results back. Objects made through the fixture log the contacts they begin, so a touching pair
 * normally appears twice, once from each side. Tests with a table of cases reuse one engine, so
 * each case has to remove its objects and run a frame before the next one starts.
 */
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using engine::BodyType;
using engine::BoxCollider;
using engine::CircleCollider;
using engine::Object;
using engine::RigidBody;
using engine::Vec3;

// One callback as heard by self. Names are stored instead of pointers, so an entry can still be
// read after either object is destroyed. The ordering uses all three fields, which puts equal hits
// side by side once sorted.
struct Hit {
    std::string self, other;
    bool trigger;
    friend bool operator==(const Hit&, const Hit&) = default;
    friend bool operator<(const Hit& a, const Hit& b) {
        return std::tie(a.self, a.other, a.trigger) < std::tie(b.self, b.other, b.trigger);
    }
};

// Writes every begin callback into a log that outlives the object.
class ContactLog : public engine::Component {
public:
    explicit ContactLog(std::vector<Hit>& log) : log_(log) {}
    void onTriggerBegin(Object& other) override { log_.push_back({object().name, other.name, true}); }
    void onCollisionBegin(Object& other) override { log_.push_back({object().name, other.name, false}); }

private:
    std::vector<Hit>& log_;
};

// Asks for its own object's destruction from inside the callback, while other contacts of the same
// step may still be waiting for delivery.
class DestroyOnTrigger : public engine::Component {
public:
    void onTriggerBegin(Object&) override { object().world().destroy(object()); }
};

engine::EngineConfig quietConfig() {
    engine::EngineConfig config;
    config.echoLog = false;
    return config;
}

// The members have to be public: the case tables hold plain functions that capture nothing and
// reach the fixture through a PhysicsTest reference.
class PhysicsTest : public ::testing::Test {
public:
    // The position is local, so with a parent it is relative to that parent. Nothing wakes here,
    // which leaves the caller time to add and set up more components before calling frames.
    Object& make(const std::string& name, Vec3 at, Object* parent = nullptr) {
        Object& o = engine.world().create(name, parent);
        o.localPosition = at;
        o.addComponent<ContactLog>(log);
        return o;
    }
    // Waking first gives objects built since the last call their hooks before time moves on. A
    // count of 0 therefore wakes them and does nothing else, and 60 frames make one simulated
    // second.
    void frames(int count) {
        engine.world().wakePending();
        for (int i = 0; i < count; ++i) engine.runFrame(engine::InputFrame{}, 1.0 / 60);
    }
    // Sorts a copy, so comparing it with a sorted list tests which callbacks came and how often,
    // but not their order.
    std::vector<Hit> sortedLog() const {
        std::vector<Hit> sorted = log;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    long hitsOf(const std::string& name) const {
        return std::count_if(log.begin(), log.end(), [&](const Hit& h) { return h.self == name; });
    }

    // Members are destroyed in reverse order, so the log and the backends must stand above the
    // engine: its components hold references to the log and it is built on the backends.
    std::vector<Hit> log;
    engine::NullRenderBackend renderBackend;
    engine::NullAudioBackend audioBackend;
    engine::Engine engine{quietConfig(), renderBackend, audioBackend};
};

// What an object is to the physics: a body of some type with a collider, or a bare collider its code moves.
struct Role {
    // Empty means no RigidBody is added at all, which is a different case from a static body.
    std::optional<BodyType> body;
    bool trigger = false;
};
const Role dynamicBody{BodyType::Dynamic}, staticBody{BodyType::Static}, kinematicBody{BodyType::Kinematic};
const Role bareTrigger{std::nullopt, true}, bareSolid{};

void give(Object& o, Role role, bool circle = false) {
    if (role.body) o.addComponent<RigidBody>().type = *role.body;
    // Both branches must have one type for the reference to bind to, hence the cast to the base
    // class on the circle's side.
    engine::Collider& c =
        circle ? static_cast<engine::Collider&>(o.addComponent<CircleCollider>()) : o.addComponent<BoxCollider>();
    c.isTrigger = role.trigger;
}

TEST_F(PhysicsTest, EachPairFiresOnceEachTimeItBeginsTouching) {
    struct Case {
        const char* name;
        Role mover, still;
        bool moverIsCircle;
    };
    const Case cases[] = {
        {"dynamic body lands on a static body", dynamicBody, staticBody, false},
        {"dynamic body lands on a bare solid collider", dynamicBody, bareSolid, false},
        {"dynamic circle falls into a bare trigger", dynamicBody, bareTrigger, true},
        {"bare trigger meets bare trigger", bareTrigger, bareTrigger, false},
        {"bare trigger meets a kinematic body", bareTrigger, kinematicBody, false},
        {"bare trigger meets a bare solid collider", bareTrigger, bareSolid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const Vec3 apart{5, 0.95f, 0}, touching{0, 0.95f, 0}; // unit boxes overlapping by 5 cm
        Object& mover = make("mover", apart);
        Object& still = make("still", {});
        give(mover, c.mover, c.moverIsCircle);
        give(still, c.still);
        // One trigger is enough to make the whole pair a trigger pair; two solids give a
        // collision, logged with false.
        const bool trigger = c.mover.trigger || c.still.trigger;
        const std::vector<Hit> once{{"mover", "still", trigger}, {"still", "mover", trigger}};

        frames(10);
        EXPECT_TRUE(log.empty());
        // This sets the height again as well as x, which undoes whatever a dynamic mover fell
        // while it was apart.
        mover.localPosition = touching;
        frames(10);
        EXPECT_EQ(sortedLog(), once);
        mover.localPosition = apart;
        frames(10);
        // Parting adds nothing, since the log hears only begins; what matters is that it lets the
        // same pair begin again on the next touch.
        EXPECT_EQ(sortedLog(), once);
        mover.localPosition = touching;
        frames(10);
        const std::vector<Hit> twice{once[0], once[0], once[1], once[1]};
        EXPECT_EQ(sortedLog(), twice);

        // Destruction waits for the end of a frame, so one frame must follow. Otherwise this
        // case's "still" would be in the way of the next mover, under the same name.
        engine.world().destroy(mover);
        engine.world().destroy(still);
        frames(1);
    }
}

// Writes every trigger-end callback into a log that outlives the object.
class EndLog : public engine::Component {
public:
    // Takes a list of its own, apart from the fixture's log, so that begins and ends are not mixed
    // up.
    explicit EndLog(std::vector<Hit>& log) : log_(log) {}
    void onTriggerEnd(Object& other) override { log_.push_back({object().name, other.name, true}); }

private:
    std::vector<Hit>& log_;
};

TEST_F(PhysicsTest, ATriggerPairEndsOnceWhenItStopsTouching) {
    struct Case {
        const char* name;
        Role mover, still;
        bool ends;
    };
    const Case cases[] = {
        {"bare trigger leaves bare trigger", bareTrigger, bareTrigger, true},
        {"dynamic body leaves a bare trigger", dynamicBody, bareTrigger, true},
        {"bare trigger leaves a kinematic body", bareTrigger, kinematicBody, true},
        {"bare trigger leaves a bare solid collider", bareTrigger, bareSolid, true},
        {"dynamic trigger body leaves a dynamic body", Role{BodyType::Dynamic, true}, dynamicBody, true},
        {"a collision has no trigger end", dynamicBody, bareSolid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one case only, while the EndLogs keep a reference to it; the destroy calls and
        // the frame at the end of the loop must therefore run before it goes out of scope.
        std::vector<Hit> ends;
        const Vec3 apart{5, 0.95f, 0}, touching{0, 0.95f, 0};
        Object& mover = make("mover", touching);
        Object& still = make("still", {});
        for (Object* o : {&mover, &still}) o->addComponent<EndLog>(ends);
        give(mover, c.mover);
        give(still, c.still);
        // Without gravity no fall can part a pair, or carry it deeper, before the move below does
        // its work.
        for (Object* o : {&mover, &still})
            if (auto* body = o->getComponent<RigidBody>()) body->gravityScale = 0;
        frames(5);
        EXPECT_TRUE(ends.empty()) << "still touching";
        mover.localPosition = apart;
        frames(5);
        std::sort(ends.begin(), ends.end());
        const std::vector<Hit> once{{"mover", "still", true}, {"still", "mover", true}};
        // The solid pair separates just like the others but must leave the list empty, as
        // onTriggerEnd is for trigger pairs alone.
        EXPECT_EQ(ends, c.ends ? once : std::vector<Hit>{});

        engine.world().destroy(mover);
        engine.world().destroy(still);
        frames(1);
    }
}

// Ends are for pairs that move apart. When one side is destroyed, disabled or deactivated neither
// side is told, not even the one that stays in the world, so code that counts what is inside a
// trigger can't rely on the end callback in these cases.
TEST_F(PhysicsTest, APairLeftByDestroyOrDisableEndsUnheard) {
    struct Case {
        const char* name;
        void (*leave)(Object& mover);
    };
    const Case cases[] = {
        {"destroyed", [](Object& mover) { mover.world().destroy(mover); }},
        {"collider disabled", [](Object& mover) { mover.getComponent<BoxCollider>()->setEnabled(false); }},
        {"object deactivated", [](Object& mover) { mover.setActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Hit> ends;
        Object& mover = make("mover", {0, 0.95f, 0});
        Object& still = make("still", {});
        for (Object* o : {&mover, &still}) {
            o->addComponent<EndLog>(ends);
            give(*o, bareTrigger);
        }
        frames(3);
        // Proves the pair was really touching; without that, an empty list of ends would show
        // nothing.
        ASSERT_EQ(hitsOf("still"), 1);
        c.leave(mover);
        frames(3);
        EXPECT_TRUE(ends.empty());
        EXPECT_EQ(hitsOf("still"), 1);

        log.clear();
        if (!mover.destroyPending()) engine.world().destroy(mover);
        engine.world().destroy(still);
        frames(1);
    }
}

// Two resting triggers touching, A and B, while things happen around them: the pair stays exactly as
// touching as it is, ending only when they become parts of one thing.
TEST_F(PhysicsTest, AStillTriggerPairAnswersOnlyToWhatConcernsIt) {
    struct Case {
        const char* name;
        // Receives the fixture as well as the pair, because the first case makes a new object and
        // runs frames halfway through.
        void (*happen)(PhysicsTest&, Object& a, Object& b);
        bool ends;
    };
    const Case cases[] = {
        {"a trigger elsewhere leaves, then another comes to A's far side",
         [](PhysicsTest& t, Object&, Object&) {
             t.engine.world().destroy(*t.engine.world().find("elsewhere"));
             // Lets the destroy take effect, so that the old trigger is gone before the newcomer
             // arrives.
             t.frames(2);
             give(t.make("newcomer", {5, 0, 0}), bareTrigger);
             t.frames(2);
             // At -0.95 the newcomer's box reaches to -0.45, past A's left edge at -0.5 but well
             // short of B's at 0.4. A gains a contact and B does not.
             t.engine.world().find("newcomer")->localPosition = {-0.95f, 0, 0};
         },
         false},
        {"B is put under A where it is", [](PhysicsTest&, Object& a, Object& b) { b.setParent(&a); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Hit> ends;
        give(make("elsewhere", {20, 0, 0}), bareTrigger);
        Object& a = make("A", {});
        // Unit boxes 0.9 apart overlap by 0.1, so the pair touches from the start.
        Object& b = make("B", {0.9f, 0, 0});
        for (Object* o : {&a, &b}) {
            give(*o, bareTrigger);
            o->addComponent<EndLog>(ends);
        }
        frames(3);
        c.happen(*this, a, b);
        frames(3);
        std::sort(ends.begin(), ends.end());
        // Both sides hear the end when B becomes A's child, although neither has moved: colliders
        // under one root do not count as touching each other.
        const std::vector<Hit> once{{"A", "B", true}, {"B", "A", true}};
        EXPECT_EQ(ends, c.ends ? once : std::vector<Hit>{});
        EXPECT_EQ(hitsOf("B"), 1) << "B began touching A once";

        log.clear();
        engine.world().clear();
        frames(1);
    }
}

// Each of these changes reaches a box whose near edge is at 1.6 - 0.5 = 1.1. The widened box ends
// at 3.5 / 2 = 1.75, the circle at 1.8, the scaled box at 1.75, and the shifted box at 1.2 + 0.5 =
// 1.7.
void widenBox(Object& o) { o.getComponent<BoxCollider>()->size = {3.5f, 1}; }
void growCircle(Object& o) { o.getComponent<CircleCollider>()->radius = 1.8f; }
void scaleUp(Object& o) { o.localScale = {3.5f, 1, 1}; }
void moveOffCentre(Object& o) { o.getComponent<engine::Collider>()->offset = {1.2f, 0}; }

// Nothing changes its position here, so the new contact has to be found from the change of shape,
// scale or offset alone.
TEST_F(PhysicsTest, AColliderChangedAtRestReachesWhatItNowCovers) {
    struct Case {
        const char* name;
        Role role;
        bool circle;
        void (*change)(Object& grower);
    };
    const Case cases[] = {
        {.name = "box made wider", .role = bareTrigger, .circle = false, .change = widenBox},
        {.name = "circle made larger", .role = bareTrigger, .circle = true, .change = growCircle},
        {.name = "object scaled up", .role = bareTrigger, .circle = false, .change = scaleUp},
        {.name = "collider moved off centre", .role = bareTrigger, .circle = false, .change = moveOffCentre},
        {.name = "a kinematic body's box made wider", .role = kinematicBody, .circle = false, .change = widenBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& grower = make("grower", {});
        Object& other = make("other", {1.6f, 0, 0});
        give(grower, c.role, c.circle);
        give(other, bareTrigger);
        frames(3);
        // The two must start apart, or the hit counted below could have come before the change.
        ASSERT_TRUE(log.empty());
        c.change(grower);
        frames(3);
        EXPECT_EQ(hitsOf("grower"), 1);

        log.clear();
        engine.world().clear();
        frames(1);
    }
}

TEST_F(PhysicsTest, ResizingWhileTouchingDoesNotBeginAgain) {
    Object& grower = make("grower", {});
    Object& other = make("other", {0.9f, 0, 0});
    give(grower, bareTrigger);
    give(other, bareTrigger);
    // The width grows from 1 to 1.2 in twenty steps while the boxes overlap throughout. If a
    // resize ended the contact and began it anew, the log would gain entries with every step
    // instead of holding one per side.
    for (int i = 0; i < 20; ++i) {
        grower.localScale.x += 0.01f;
        frames(1);
    }
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PhysicsTest, AnObjectDestroyedBeforeDeliveryHearsNoMore) {
    // A bullet spent on its first hit must not hit the second obstacle too: that contact reaches neither.
    Object& bullet = make("bullet", {});
    give(bullet, bareTrigger);
    bullet.addComponent<DestroyOnTrigger>();
    // Each obstacle is 0.5 wide and so spans 0.15 to 0.65 on its side. Both overlap the bullet,
    // which reaches 0.5 either way, but not each other, so the bullet's two contacts begin
    // together.
    for (float x : {-0.4f, 0.4f}) {
        Object& obstacle = make(x < 0 ? "left" : "right", {x, 0, 0});
        give(obstacle, bareTrigger);
        obstacle.getComponent<BoxCollider>()->size = {0.5f, 0.5f};
    }
    frames(2);
    EXPECT_EQ(hitsOf("bullet"), 1);
    // The sum is tested because either obstacle may be served first; the test doesn't depend on
    // which.
    EXPECT_EQ(std::count(log.begin(), log.end(), Hit{"left", "bullet", true}) +
                  std::count(log.begin(), log.end(), Hit{"right", "bullet", true}),
              1)
        << "the obstacle it hit hears it; the other never does";
}

TEST_F(PhysicsTest, ColliderOrderAndPlacementAllMakeOneBody) {
    struct Case {
        const char* name;
        void (*build)(PhysicsTest&, Object& root);
        // The floor's top is at y = 0, so a unit box rests with its centre at 0.5. In the child
        // case the box is doubled to a half height of 1 and hangs 1 below the root, which puts the
        // root at 2.
        float restingY;
        std::vector<Hit> hits; // sorted
    };
    const Case cases[] = {
        {"body, then collider",
         [](PhysicsTest&, Object& root) {
             root.addComponent<RigidBody>();
             root.addComponent<BoxCollider>();
         },
         0.5f,
         {{"floor", "root", false}, {"root", "floor", false}}},
        {"collider, then body",
         [](PhysicsTest&, Object& root) {
             root.addComponent<BoxCollider>();
             root.addComponent<RigidBody>();
         },
         0.5f,
         {{"floor", "root", false}, {"root", "floor", false}}},
        {"body a frame after its collider",
         [](PhysicsTest& t, Object& root) {
             root.addComponent<BoxCollider>();
             // Gives the bare collider a frame of its own before the body arrives. The body count
             // below then shows that the late RigidBody takes the collider over and leaves no
             // second body behind.
             t.frames(1);
             root.addComponent<RigidBody>();
         },
         0.5f,
         {{"floor", "root", false}, {"root", "floor", false}}},
        {"scaled collider on a child",
         [](PhysicsTest& t, Object& root) {
             root.addComponent<RigidBody>();
             Object& child = t.make("child", {0, -1, 0}, &root);
             child.localScale = {2, 2, 1};
             child.addComponent<BoxCollider>();
         },
         // The child's contact reaches the body's object too.
         2.0f,
         {{"child", "floor", false}, {"floor", "child", false}, {"root", "floor", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Object& floor = make("floor", {0, -0.5f, 0});
        floor.addComponent<BoxCollider>().size = {20, 1};
        Object& root = make("root", {0, 4, 0});
        c.build(*this, root);
        // Two seconds: the longest drop, 3.5 m, takes about 0.85 s, and the rest is for settling.
        frames(120);
        EXPECT_NEAR(root.position().y, c.restingY, 0.02f);
        // One for the floor, whose bare collider counts as a body too, and one for the root; a
        // child's collider adds none.
        EXPECT_EQ(engine.physics().bodyCount(), 2u);
        EXPECT_EQ(sortedLog(), c.hits);

        engine.world().destroy(floor);
        engine.world().destroy(root);
        frames(1);
    }
}

// Hundreds of bullets in flight, far from everything but a few probes: each probe still meets just what it
// covers, and a body still lands on a solid among them.
TEST_F(PhysicsTest, AmongHundredsOfBulletsEachPairIsFound) {
    constexpr int kBullets = 300;
    // Bullets sit 2 m apart with a radius of 0.1, so they never touch one another. Each has a
    // ContactLog from make, so a wrong contact among them would show up in the log.
    const auto bulletAt = [](int i) { return Vec3{2.0f * static_cast<float>(i), 40, 0}; };
    for (int i = 0; i < kBullets; ++i) {
        Object& b = make("b" + std::to_string(i), bulletAt(i));
        b.addComponent<CircleCollider>().radius = 0.1f;
    }
    struct Probe {
        const char* name;
        int over; // the bullet it is moved onto
        float width;
    };
    // The wide probe is centred between its two bullets: 298 is at x = 596, the shift of (3 - 1) /
    // 2 puts the probe at 597, and it spans 595.5 to 598.5, which takes in 299 at 598. A probe of
    // width 1 is not shifted.
    const Probe probes[] = {{"first", 0, 1}, {"middle", 150, 1}, {"wide", 298, 3}}; // the wide one covers 298, 299
    float apart = -50;
    for (const Probe& p : probes) {
        Object& o = make(p.name, {apart -= 10, 0, 0});
        give(o, bareTrigger);
        o.getComponent<BoxCollider>()->size = {p.width, 1};
    }
    Object& floor = make("floor", {0, -20, 0});
    give(floor, bareSolid);
    floor.getComponent<BoxCollider>()->size = {4, 1};
    // From -17 down to the floor's top at -19.5 is at most 2.5 m, about 0.7 s of falling, so the
    // ball lands within the 60 frames below.
    Object& ball = make("ball", {0, -17, 0});
    give(ball, dynamicBody, true);
    // Everything is first taken in at its starting place, so the probes reach the bullets by a
    // move and not by being created there.
    frames(2);
    for (const Probe& p : probes) {
        const Vec3 at = bulletAt(p.over);
        engine.world().find(p.name)->localPosition = {at.x + (p.width - 1) / 2, at.y, 0};
    }
    frames(60);

    std::vector<Hit> expected;
    const auto pair = [&](std::string a, std::string b, bool trigger) {
        expected.push_back({a, b, trigger});
        expected.push_back({b, a, trigger});
    };
    pair("first", "b0", true);
    pair("middle", "b150", true);
    pair("wide", "b298", true);
    pair("wide", "b299", true);
    pair("ball", "floor", false);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedLog(), expected);
    EXPECT_GT(ball.position().y, floor.position().y); // resting on it, not fallen through
}

TEST_F(PhysicsTest, GravityScaleSetsTheFallRate) {
    for (float scale : {1.0f, 0.5f, 0.0f, -1.0f}) {
        SCOPED_TRACE(scale);
        Object& o = make("faller", {});
        auto& body = o.addComponent<RigidBody>();
        frames(2); // the body exists and has fallen a step; changes from here on still apply
        body.gravityScale = scale;
        // Clears the speed gained in the two frames above, which would otherwise go beyond the
        // tolerance. From rest, one second gives -9.81 times the scale, so a scale of -1 rises at
        // 9.81.
        body.setVelocity({});
        frames(60);
        EXPECT_NEAR(body.velocity().y, -9.81f * scale, 1e-3f);
        engine.world().destroy(o);
        frames(1);
    }
}

class MoveRight : public engine::Component {
public:
    // Writes the position directly, behind the body's back. The engine has to carry each such move
    // into the physics without resetting the velocity.
    void update(float dt) override { object().localPosition.x += dt; }
};

TEST_F(PhysicsTest, VelocitySurvivesCodeMovingTheObject) {
    Object& runner = make("runner", {});
    runner.addComponent<MoveRight>();
    auto& body = runner.addComponent<RigidBody>();
    runner.addComponent<BoxCollider>();
    // Wakes the components without letting time pass, so the second measured below starts with
    // setVelocity.
    frames(0);
    body.setVelocity({2, 5});
    frames(60);
    EXPECT_NEAR(runner.position().x, 2 * 1.0f + 1.0f, 1e-3f); // a second at 2 m/s, plus 1 m moved by code
    EXPECT_NEAR(body.velocity().x, 2, 1e-3f);
    EXPECT_NEAR(body.velocity().y, 5 - 9.81f, 1e-3f);
}

class Push : public engine::Component {
public:
    // Pushes from physicsStep, not update, so the force is applied once for every step however
    // frames and steps line up.
    void physicsStep(float) override { object().getComponent<RigidBody>()->addForce({4, 0}); }
};

TEST_F(PhysicsTest, ForceAcceleratesByMass) {
    Object& o = make("pushed", {});
    auto& body = o.addComponent<RigidBody>();
    body.gravityScale = 0;
    // A mass other than 1 is what makes the check tell: 4 / 2 gives 2 m/s after a second, while an
    // ignored mass of 1 would give 4.
    body.mass = 2;
    o.addComponent<BoxCollider>();
    o.addComponent<Push>();
    frames(60);
    EXPECT_NEAR(body.velocity().x, 4.0f / 2 * 1.0f, 1e-3f); // a = F / m, for a second
}

TEST_F(PhysicsTest, InactiveObjectsTakeNoPart) {
    Object& floor = make("floor", {0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {20, 1};
    floor.setActive(false);
    Object& ball = make("ball", {0, 1, 0});
    give(ball, dynamicBody, true);
    Object& parked = make("parked", {3, 1, 0});
    give(parked, dynamicBody);
    parked.setActive(false);
    frames(60);
    // The ball starts at 1 and falls nearly 5 m in a second, so it ends far below where an active
    // floor would have stopped it.
    EXPECT_LT(ball.position().y, -2);
    // Compared exactly, since nothing at all may write to the position of an inactive object.
    EXPECT_EQ(parked.position().y, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.physics().bodyCount(), 1u);
}

// Three overlapping colliders, two on the object and one on its child, with no RigidBody to join
// them. Belonging to the same object tree is enough to keep them from reporting each other.
TEST_F(PhysicsTest, AnObjectsOwnCollidersNeverTouch) {
    Object& o = make("boss", {});
    give(o, bareTrigger);
    o.addComponent<BoxCollider>();
    give(make("hitbox", {0.2f, 0, 0}, &o), bareTrigger);
    frames(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, RemovedComponentsFreeTheirBodies) {
    Object& a = make("a", {});
    give(a, dynamicBody);
    Object& b = make("b", {5, 0, 0});
    give(b, bareTrigger);
    Object& holder = make("holder", {10, 0, 0});
    holder.addComponent<RigidBody>();
    Object& held = make("held", {}, &holder);
    give(held, dynamicBody);
    frames(2);
    // One each for a, b, holder and held: b has no RigidBody but its collider still needs a body,
    // and held has its own although it is a child.
    EXPECT_EQ(engine.physics().bodyCount(), 4u);
    engine.world().destroy(a);
    // Without its own body, the held collider rides the holder's.
    held.getComponent<RigidBody>()->setEnabled(false);
    frames(2);
    // Those of b and the holder are left; a is destroyed and held no longer has one of its own.
    EXPECT_EQ(engine.physics().bodyCount(), 2u);
    engine.shutdown();
    // The physics can still be asked after shutdown, and by then it must have let go of the last
    // bodies, b's bare one included.
    EXPECT_EQ(engine.physics().bodyCount(), 0u);
}

} // namespace
