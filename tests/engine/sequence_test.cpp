// Timed sequences and delayed calls against the frame clock.
#include "tests/support/EngineFixture.h"

#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::HeadlessEngine;

// Runs coroutine sequences and delayed calls on a headless engine whose frames have a set length,
// so that the exact frame of each resume can be checked. This empty component is there to own
// them: they are started through it and end when its object is destroyed. The tests create their
// objects, call wakePending, start the work and then step frames. The sequences write into locals
// of the test by reference, so those locals have to outlive them.
struct Host : engine::Component {};

engine::Sequence waitThenMark(double seconds, std::vector<long long>& frames, engine::Time& time) {
    co_await engine::wait(seconds);
    frames.push_back(static_cast<long long>(time.frameCount));
    co_await engine::nextFrame();
    frames.push_back(static_cast<long long>(time.frameCount));
}

TEST(Sequences, WaitResumesInTheFrameItsTimeIsReachedThenNextFrameOneLater) {
    HeadlessEngine e;
    auto& host = e.world().create("host").addComponent<Host>();
    e.world().wakePending();
    std::vector<long long> frames;
    // Frames of 0.02 s reach 0.5 s in frame 25, and nextFrame then resumes in frame 26.
    host.startSequence(waitThenMark(0.5, frames, e->time()));
    e.frames(40, 0.02);
    EXPECT_EQ(frames, (std::vector<long long>{25, 26}));
}

engine::Sequence recordPhases(std::vector<std::string>& log, bool& flag) {
    co_await engine::endOfFrame();
    log.push_back("end of frame");
    // The condition reads the caller's flag anew at each check, so setting it between frames is
    // enough.
    co_await engine::until([&] { return flag; });
    log.push_back("until");
}

struct Updater : engine::Component {
    std::vector<std::string>* log = nullptr;
    void update(float) override { log->push_back("update"); }
};

TEST(Sequences, EndOfFrameRunsAfterUpdatesAndUntilWaitsForItsCondition) {
    HeadlessEngine e;
    std::vector<std::string> log;
    bool flag = false;
    engine::Object& o = e.world().create("host");
    o.addComponent<Updater>().log = &log;
    auto& host = o.addComponent<Host>();
    e.world().wakePending();
    host.startSequence(recordPhases(log, flag));
    e.frame();
    e.frame();
    flag = true;
    e.frame();
    // Frame 1 gives "update" and "end of frame". In frame 2 the flag is still false, so only
    // "update" is added. Frame 3 updates first and then finds the flag set.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "end of frame", "update", "update", "until"}));
}

engine::Sequence forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await engine::nextFrame();
    }
}

engine::Sequence waitFor(engine::SequenceHandle other, bool& resumed) {
    co_await other;
    resumed = true;
}

TEST(Sequences, EndWithTheirComponentAndCanAwaitEachOther) {
    HeadlessEngine e;
    engine::Object& o = e.world().create("host");
    auto& host = o.addComponent<Host>();
    // The waiting sequence sits on an object of its own, as it has to outlive the destroyed one to
    // resume.
    auto& watcher = e.world().create("watcher").addComponent<Host>();
    e.world().wakePending();
    int ticks = 0;
    bool resumed = false;
    engine::SequenceHandle loop = host.startSequence(forever(ticks));
    watcher.startSequence(waitFor(loop, resumed));
    e.frames(3);
    // The count goes up once before the first wait and once in each of three frames.
    EXPECT_EQ(ticks, 4);
    e.world().destroy(o);
    e.frames(3);
    EXPECT_EQ(ticks, 5) << "the frame of the destroy still ran";
    // The loop never returns by itself; losing its component is what finishes it and frees the
    // waiter.
    EXPECT_TRUE(loop.done());
    EXPECT_TRUE(resumed);
}

TEST(DelayedCalls, FireOnceAtTheirTimeRepeatAndCancelByName) {
    HeadlessEngine e;
    auto& host = e.world().create("host").addComponent<Host>();
    e.world().wakePending();
    std::vector<double> spawns;
    int ticks = 0;
    host.invoke("Spawn", 1.5f, [&] { spawns.push_back(e->time().time); });
    host.invoke(
        "Tick", 0.5f, [&] { ++ticks; }, 0.5f);
    EXPECT_TRUE(host.isInvoking("Spawn"));
    e.frames(100, 0.02); // 2 s
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_NEAR(spawns[0], 1.5, 1e-6);
    EXPECT_FALSE(host.isInvoking("Spawn"));
    // Due at 0.5, 1.0, 1.5 and 2.0 s.
    EXPECT_EQ(ticks, 4);
    host.cancelInvoke("Tick");
    e.frames(50, 0.02);
    EXPECT_EQ(ticks, 4);
}

TEST(DelayedCalls, EndWithTheirComponent) {
    HeadlessEngine e;
    engine::Object& o = e.world().create("host");
    auto& host = o.addComponent<Host>();
    e.world().wakePending();
    int ticks = 0;
    host.invoke(
        "Tick", 0.1f, [&] { ++ticks; }, 0.1f);
    e.frames(15, 0.02);
    // Calls are due at 0.1, 0.2 and 0.3 s, and the last falls right on the edge of frame 15, so
    // two are enough.
    ASSERT_GE(ticks, 2);
    e.world().destroy(o);
    e.frames(1, 0.02); // the frame of the destroy still runs what is due in it
    const int atDestroy = ticks;
    e.frames(50, 0.02);
    EXPECT_EQ(ticks, atDestroy);
}

TEST(Time, PhysicsStepsDoNotDependOnTheFrameRate) {
    for (double fps : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        engine::Time time;
        int steps = 0;
        for (int i = 0; i < static_cast<int>(fps) * 2; ++i) steps += time.beginFrame(1.0 / fps);
        // Two seconds give 100 steps of 0.02 s, whether cut into 60, 120 or 288 frames.
        EXPECT_EQ(steps, 100);
    }
    engine::Time paused;
    paused.timeScale = 0;
    // At time scale 0 a frame brings no steps and no game time, while unscaled time runs on.
    EXPECT_EQ(paused.beginFrame(1.0), 0);
    EXPECT_EQ(paused.time, 0);
    EXPECT_EQ(paused.unscaledTime, 1.0);
}

} // namespace
