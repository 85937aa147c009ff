// Object and component lifecycle: hook order, deferred destroy, scene loads, survival and duplicates.
#include "tests/support/EngineFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::HeadlessEngine;

// Appends the name of each hook it overrides to a list owned by the test. The pointer stays null
// until the test sets it after addComponent, so a hook that ran earlier would go unrecorded. The
// list is declared after the engine and dies before it, so the object has to be destroyed before
// the test ends.
struct Recorder : engine::Component {
    std::vector<std::string>* events = nullptr;
    void note(const std::string& what) {
        if (events) events->push_back(what);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onFirstActive() override { note("first"); }
    void physicsStep(float) override { note("physics"); }
    void update(float) override { note("update"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

TEST(EngineCore, HooksRunInTheirOrderAcrossALifetime) {
    HeadlessEngine e;
    std::vector<std::string> events;
    engine::Object& o = e.world().create("thing");
    o.addComponent<Recorder>().events = &events;
    EXPECT_TRUE(events.empty()) << "hooks wait until the builder is done";
    e.world().wakePending();
    e.frame({}, 0.02); // exactly one physics step
    // Switching off and on adds just "disable" and "enable" to the list; "create" and "first" come
    // once in a lifetime.
    o.setActive(false);
    o.setActive(true);
    e.frame({}, 0.02);
    e.world().destroy(o);
    EXPECT_EQ(events.back(), "update") << "destroy takes effect at the end of the frame";
    e.frame({}, 0.02);
    // The third frame adds "disable" and "destroy" but no "physics" or "update": an object waiting
    // to be destroyed is not stepped again.
    const std::vector<std::string> expected{"create", "enable",  "first",  "physics", "update", "disable",
                                            "enable", "physics", "update", "disable", "destroy"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(e.world().find("thing"), nullptr);
}

TEST(EngineCore, DestroyIsDeferredAndDelayedDestroyWaitsItsTime) {
    HeadlessEngine e;
    engine::Object& parent = e.world().create("parent");
    e.world().create("child", &parent);
    engine::Object& later = e.world().create("later");
    e.world().destroy(parent);
    EXPECT_EQ(e.world().objectCount(), 3u) << "still there until the frame ends";
    EXPECT_EQ(e.world().find("child"), nullptr) << "but no longer found";
    // The delay is counted in frame time: after four frames of 0.1 s the object is still found,
    // and the fifth brings the total to 0.5 s.
    e.world().destroy(later, 0.5f);
    e.frame({}, 0.1);
    EXPECT_EQ(e.world().objectCount(), 1u) << "parent and child are gone together";
    e.frames(3, 0.1);
    EXPECT_NE(e.world().find("later"), nullptr);
    e.frame({}, 0.1);
    EXPECT_EQ(e.world().find("later"), nullptr);
    EXPECT_EQ(e.world().objectCount(), 0u);
}

struct Manager : engine::Component {
    // Shared by every Manager and outlives the engine, so it must be cleared when the kept one is
    // destroyed, yet left alone when a duplicate goes.
    static inline Manager* instance = nullptr;
    void onCreate() override { engine::keepOneInstance(instance, *this); }
    void onDestroy() override { engine::releaseInstance(instance, *this); }
};

TEST(EngineCore, SceneLoadIsDeferredKeepsPersistentObjectsAndRemovesDuplicates) {
    HeadlessEngine e;
    int builds = 0;
    auto scene = [&](engine::Engine& eng) {
        ++builds;
        eng.world().create("scenery");
        eng.world().create("manager").addComponent<Manager>();
    };
    e->scenes().add("A", 0, scene);
    e->scenes().add("B", 1, scene);
    ASSERT_TRUE(e->scenes().loadNow("A"));
    Manager* first = Manager::instance;
    ASSERT_NE(first, nullptr);

    EXPECT_TRUE(e->scenes().load(1));
    EXPECT_EQ(e->scenes().activeName(), "A") << "the load waits for the end of the frame";
    e.frame();
    EXPECT_EQ(e->scenes().activeName(), "B");
    EXPECT_EQ(e->scenes().activeIndex(), 1);
    EXPECT_EQ(builds, 2);
    e.frame();
    EXPECT_EQ(Manager::instance, first) << "the first manager survives; the new scene's duplicate removed itself";
    // Two builds made four objects: A's scenery went with its scene and B's manager removed
    // itself. The count relies on new objects being tagged "Untagged".
    EXPECT_EQ(e.world().findAllWithTag("Untagged").size(), 2u) << "one scenery object and one manager";

    EXPECT_FALSE(e->scenes().load("Nowhere"));
    e->shutdown();
    EXPECT_EQ(Manager::instance, nullptr);
}

TEST(EngineCore, ChildTransformsFollowTheParent) {
    HeadlessEngine e;
    engine::Object& parent = e.world().create("parent");
    parent.localPosition = {2, 1, 0};
    parent.localRotation = 90;
    parent.localScale = {2, 2, 1};
    engine::Object& child = e.world().create("child", &parent);
    child.localPosition = {1, 0, 0};
    // Scale, then rotation, then offset: (1, 0) doubles to (2, 0), turns by 90 degrees to (0, 2),
    // and moves by (2, 1) to (2, 3).
    const engine::Vec3 p = child.position();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 3, 1e-5);
    // setPosition takes a world position, so the parent's transform has to be undone: the local
    // position that lands on the origin here is (-0.5, 1).
    child.setPosition({0, 0, 0});
    EXPECT_NEAR(child.position().x, 0, 1e-5);
    EXPECT_NEAR(child.position().y, 0, 1e-5);
}

} // namespace
