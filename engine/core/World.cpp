/*
 * Keeps objects and their components in flat lists and takes them through waking, starting,
 * per-frame hooks and removal. New components go from the wake queue to the start queue, and hooks
 * such as update reach them only once started. Destroying only marks an object; removeMarked later
 * runs the closing hooks and moves the object to removed_, and compact finally frees it. Until
 * then the lists still hold pointers to destroyed components, so each walk has to test the
 * destroyed flag first.
 */
#include "engine/core/World.h"

#include "engine/core/Engine.h"
#include "engine/sequence/Invoker.h"
#include "engine/sequence/SequenceRunner.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <atomic>

namespace engine {

World::~World() = default;

// The counter is shared by every World in the process, so one world's typeCache_ can have null
// gaps for types that only another world has looked up.
std::size_t World::nextTypeSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

namespace {
// Compaction waits for at least this many removed components, so a frame that removes a few pays little.
constexpr std::size_t kFewestToCompact = 256;
} // namespace

Object& World::create(std::string name, Object* parent) {
    objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object& object = *objects_.back();
    // The slot lets removeMarked find the owning pointer without a search; compact renumbers it
    // when objects shift down.
    object.slot_ = objects_.size() - 1;
    object.serial_ = ++objectsMade_;
    ++liveObjects_;
    if (parent) object.setParent(parent, false);
    return object;
}

Object& World::instantiate(const Template& build, Vec3 position, Object* parent) {
    Object& root = build(*this);
    if (parent) root.setParent(parent, false);
    // The position is set after the parent, so it holds as a world position, and before waking, so
    // onCreate and onEnable already see the object in place.
    root.setPosition(position);
    wakePending();
    return root;
}

void World::destroy(Object& object, float delay) {
    if (delay > 0) {
        delayed_.push_back({&object, engine_.time().time + delay});
        return;
    }
    markForDestroy(object);
}

void World::markForDestroy(Object& object) {
    // An object enters marked_ only once, which removeMarked relies on when it moves the owning
    // pointer out of objects_.
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    anyMarked_ = true;
    marked_.push_back(&object);
    for (Object* child : object.children_) markForDestroy(*child);
}

Object* World::find(std::string_view name) const {
    for (auto& o : objects())
        if (o->activeInHierarchy() && !o->destroyPending() && o->name == name) return o.get();
    return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
    for (auto& o : objects())
        if (o->activeInHierarchy() && !o->destroyPending() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> found;
    for (auto& o : objects())
        if (o->activeInHierarchy() && !o->destroyPending() && o->tag == tag) found.push_back(o.get());
    return found;
}

void World::registerComponent(Component& component) {
    components_.push_back(&component);
    updaters_.push_back(&component);
    steppers_.push_back(&component);
    // The first component of a concrete type is tested against each cache; later ones of that type
    // reuse the stored list and skip the casts.
    auto [it, added] = cachesOf_.try_emplace(&typeid(component));
    if (added)
        for (const auto& cache : typeCache_)
            if (cache && cache->matches(&component)) it->second.push_back(cache.get());
    for (TypeCache* cache : it->second) cache->items.push_back(&component);
}

void World::queueStart(Component& component) {
    if (!component.started_) startQueue_.push_back(&component);
}

void World::wakePending() {
    // Hooks may add components; they join the queue and wake in this same pass.
    for (std::size_t i = 0; i < wakeQueue_.size(); ++i) {
        Component& c = *wakeQueue_[i];
        if (c.destroyed_ || !c.awaitingWake_) continue;
        // Cleared before the hook runs, because onCreate may call instantiate, which re-enters
        // this function and would otherwise wake the same component twice.
        c.awaitingWake_ = false;
        c.onCreate();
        // onCreate may have destroyed its own object, as a duplicate in keepOneInstance does, or
        // left it inactive; then neither onEnable nor a start follows.
        if (c.object().destroyPending() || !c.isActiveAndEnabled()) continue;
        c.onEnable();
        queueStart(c);
    }
    wakeQueue_.clear();
}

void World::startPending() {
    wakePending();
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component& c = *startQueue_[i];
        // A component that is inactive by now leaves the queue with started_ still false, so
        // queueStart will accept it again.
        if (c.destroyed_ || c.started_ || !c.isActiveAndEnabled() || c.object().destroyPending()) continue;
        c.started_ = true;
        wiring_.check(c, engine_.log());
        c.onFirstActive();
    }
    startQueue_.clear();
    // Wakes components that onFirstActive added without instantiate; their own start waits for the
    // next call. Those woken by instantiate inside the loop above join the queue in time to start
    // in the same pass.
    wakePending();
}

void World::forEachRunningComponent(const std::function<void(Component&)>& call) {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (running(*components_[i])) call(*components_[i]);
}

// Calls the hook of each running component the list held when the pass began, and drops the components
// that no longer need the pass (those added meanwhile wait for the next one).
template <class Hook> void World::runHooks(std::vector<Component*>& list, bool Component::*has, Hook&& call) {
    // Kept entries slide to the front while the hooks run. With five entries, where 1 is destroyed
    // and 3 has no hook, entries 0, 2 and 4 move to places 0 to 2 and places 3 and 4 are erased;
    // one appended by a hook at 5 ends up at 3. Stopped components stay listed without being
    // called. The list must not shrink during the pass, which holds for destroy() since it only
    // marks.
    const std::size_t count = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->destroyed_ || !(c->*has)) continue;
        list[kept++] = c;
        if (running(*c)) call(*c);
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(count));
}

// The two per-frame passes skip, without a call, the components whose type has no such hook.
void World::updateRunningComponents(float dt) {
    runHooks(updaters_, &Component::hasUpdate_, [dt](Component& c) { c.update(dt); });
}

void World::stepRunningComponents(float dt) {
    runHooks(steppers_, &Component::hasPhysicsStep_, [dt](Component& c) { c.physicsStep(dt); });
}

// An object destroyed with a delay of 3 at time 10 is marked by the first call whose gameTime
// reaches 13. If it was removed earlier, its entry still points at valid memory, because compact
// drops such entries before freeing objects, and markForDestroy returns at once.
void World::releaseDueDelayedDestroys(double gameTime) {
    std::vector<Object*> due;
    std::erase_if(delayed_, [&](const DelayedDestroy& d) {
        if (d.due > gameTime) return false;
        due.push_back(d.object);
        return true;
    });
    for (Object* object : due) markForDestroy(*object);
}

void World::flushDestroys() {
    if (anyMarked_) removeMarked();
}

void World::destroySceneObjects() {
    // Only roots are tested: marking takes their children along, and a child of a persistent root
    // stays with it whatever its own flag says.
    for (auto& o : objects())
        if (!o->parent() && !o->persistent_) markForDestroy(*o);
    removeMarked();
    compact();
}

void World::clear() {
    for (auto& o : objects()) markForDestroy(*o);
    removeMarked();
    delayed_.clear();
    compact();
}

void World::removeMarked() {
    // onDestroy hooks may destroy more objects; repeat until nothing is left marked.
    while (anyMarked_) {
        anyMarked_ = false;
        std::vector<Object*> marked;
        // Taking the batch out first lets onDestroy hooks mark further objects into an empty list,
        // which the next round handles.
        marked.swap(marked_);
        for (Object* o : marked) {
            for (auto& c : o->components_) {
                if (c->destroyed_) continue;
                // A component that was never woken had no onCreate, so it gets no onDisable or
                // onDestroy either.
                const bool woke = !c->awaitingWake_;
                if (woke && c->isActiveAndEnabled()) c->onDisable();
                if (woke) c->onDestroy();
                c->destroyed_ = true;
                ++removedComponents_;
                if (!c->hasTimedWork_) continue;
                engine_.sequences().cancelOwner(*c);
                engine_.invoker().cancelOwner(*c);
            }
        }
        // Runs after all hooks of the batch, so during those hooks its objects are still in their
        // slots. A parent that is itself pending needs no edit to its child list, since it goes
        // too.
        for (Object* o : marked) {
            if (o->parent_ && !o->parent_->destroyPending_) std::erase(o->parent_->children_, o);
            removed_.push_back(std::move(objects_[o->slot_]));
            --liveObjects_;
        }
    }
    // Removed components must number at least 256 and at least as many as remain: with 1000
    // listed, 300 removed wait because 700 remain, while 500 trigger compaction.
    const bool manyComponents =
        removedComponents_ >= std::max(kFewestToCompact, components_.size() - removedComponents_);
    const bool manyObjects = removed_.size() >= std::max(kFewestToCompact, liveObjects_);
    if (manyComponents || manyObjects) compact();
}

// The filters read flags inside the removed objects and components, so removed_ has to be cleared
// last.
void World::compact() {
    const auto gone = [](const Component* c) { return c->destroyed_; };
    std::erase_if(components_, gone);
    std::erase_if(updaters_, gone);
    std::erase_if(steppers_, gone);
    for (const auto& cache : typeCache_)
        if (cache) std::erase_if(cache->items, gone);
    std::erase_if(wakeQueue_, gone);
    std::erase_if(startQueue_, gone);
    std::erase_if(delayed_, [](const DelayedDestroy& d) { return d.object->destroyPending_; });
    std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return !o; });
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    removedComponents_ = 0;
    removed_.clear();
}

} // namespace engine
