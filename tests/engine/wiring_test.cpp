// Wiring mistakes are loud: a component with an unset required reference names the object and the field
// once, at its first activation, and fails our assert where asserts are on.
#include "tests/support/EngineFixture.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/RequiredReferences.h"
#include "engine/core/WiringCheck.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using testing_support::HeadlessEngine;

// Checks that a component with unset required references is reported at its first activation.
// Turret declares three such references and counts its starts. The tests leave some of them unset,
// run frames on a headless engine, then compare the engine's log and the recorded asserts with the
// expected lines. One test asks for the missing lines directly without running a frame, and the
// death test keeps the default assert handler.
struct Turret : engine::Component {
    engine::Object* target = nullptr;
    engine::Object* muzzle = nullptr;
    std::function<void()> onFire;
    int started = 0;
    void requireReferences(engine::RequiredReferences& need) const override {
        need("target", target);
        need("muzzle", muzzle);
        need("onFire", onFire);
    }
    void onFirstActive() override { ++started; }
};

// Counts whole-line matches only, so a line with any extra text around the message is not counted.
long countLines(engine::Engine& e, std::string_view line) {
    const auto& lines = e.log().lines();
    return std::count(lines.begin(), lines.end(), line);
}

// Records each failed assert instead of aborting, for the length of a test.
class RecordedAsserts {
public:
    // The handler captures this and writes to fired, so the recorder must stay at one address
    // while it is installed.
    RecordedAsserts()
        : previous_(engine::setAssertHandler([this](std::string_view what) { fired.emplace_back(what); })) {}
    ~RecordedAsserts() { engine::setAssertHandler(std::move(previous_)); }
    // Declared before previous_, whose initialiser installs the handler, so the vector exists
    // before an assert can reach it.
    std::vector<std::string> fired;

private:
    engine::AssertHandler previous_;
};

TEST(Wiring, NamesTheObjectTheComponentAndEachUnsetField) {
    HeadlessEngine e;
    engine::Object& mount = e.world().create("Mount");
    Turret& turret = e.world().create("Gun").addComponent<Turret>();
    turret.target = &mount;
    // With target set, the other two lines come in the order requireReferences names them.
    EXPECT_EQ(engine::missingReferenceLines(turret),
              (std::vector<std::string>{"Gun: Turret is missing muzzle", "Gun: Turret is missing onFire"}));
    turret.muzzle = &mount;
    turret.onFire = [] {};
    EXPECT_TRUE(engine::missingReferenceLines(turret).empty());
}

TEST(Wiring, AnUnsetReferenceIsReportedOnceAtFirstActivationAndTheComponentStillStarts) {
    // Declared before the engine and so destroyed after it: asserts during engine teardown still
    // land here.
    RecordedAsserts asserts;
    HeadlessEngine e;
    engine::Object& mount = e.world().create("Mount");
    std::vector<Turret*> turrets;
    for (int i = 0; i < 3; ++i) {
        Turret& t = e.world().create("Gun").addComponent<Turret>();
        t.target = &mount;
        t.onFire = [] {};
        turrets.push_back(&t);
    }
    e.world().wakePending();
    EXPECT_EQ(countLines(*e, "Gun: Turret is missing muzzle"), 0) << "nothing is said before activation";
    e.frames(3);
    EXPECT_EQ(countLines(*e, "Gun: Turret is missing muzzle"), 1) << "three alike guns, one line";
    EXPECT_EQ(asserts.fired, engine::assertsOn() ? std::vector<std::string>{"Gun: Turret is missing muzzle"}
                                                 : std::vector<std::string>{});
    // A missing reference does not hold back onFirstActive, and the later frames do not call it
    // again.
    for (const Turret* t : turrets) EXPECT_EQ(t->started, 1);
}

TEST(Wiring, AWiredComponentSaysNothing) {
    RecordedAsserts asserts;
    HeadlessEngine e;
    engine::Object& mount = e.world().create("Mount");
    Turret& t = e.world().create("Gun").addComponent<Turret>();
    t.target = t.muzzle = &mount;
    t.onFire = [] {};
    e.frames(2);
    EXPECT_TRUE(e->log().lines().empty());
    EXPECT_TRUE(asserts.fired.empty());
}

TEST(WiringDeathTest, WithAssertsOnAnUnsetReferenceStopsTheRun) {
    if (!engine::assertsOn()) GTEST_SKIP() << "asserts are off in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No RecordedAsserts here, since it would swallow the failure and the child would live on. All
    // three references are unset; target is named first, so its message is the one expected.
    EXPECT_DEATH(
        {
            HeadlessEngine e;
            e.world().create("Gun").addComponent<Turret>();
            e.frames(1);
        },
        "assertion failed: Gun: Turret is missing target");
}

} // namespace
