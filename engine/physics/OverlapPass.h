#pragma once
// Internal to engine/physics: the contacts of colliders on no RigidBody (bullets, pickups, obstacle and
// score triggers, effects: things code moves by their transform). They stay out of Box2D, where each would
// need a never-sleeping body of its own, and are tested here once per step with Box2D's own shape tests.
//
// The rules are those Box2D applied when each rode a body of its own (a trigger a dynamic one, a solid a
// kinematic one): a pair is tested when one side is a trigger or a dynamic body's fixture; two solids of
// this kind (two bullets, say) never are. The begins and ends found go to ContactPairs, which delivers
// them after the step with the library's own.
//
// A trigger whose place, shape and index are as in the last step, with nothing that changed since then
// within its bounds, would find just the pairs it found then: its query is skipped and those pairs carry on.
//
// Solids still block dynamic bodies (an avatar rests on a floor): while one is near a dynamic body's solid
// fixture it is asked to keep a static stand-in body in Box2D, whose contacts are not reported.
#include "engine/physics/ContactPairs.h"
#include "engine/physics/PhysicsImpl.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A Box2D shape built from a FixtureShape; the two kinds share the storage a fixture would copy from.
struct ShapeStore {
    // What placing an unturned shape reads comes first, so a step's placing reads one cache line of it.
    ShapeKind kind = ShapeKind::None;
    float skin = 0; // the shape's radius: a circle's, or the skin Box2D keeps around polygons
    b2AABB local;   // of the polygon's vertices, or the circle's centre
    b2PolygonShape box;
    b2CircleShape circle;
    FixtureShape from;
    const b2Shape& shape() const;
    void build(const FixtureShape& shape);
    // The shape's bounding box at `xf`, as Box2D computes it; `degrees` is xf's angle.
    void bounds(b2AABB& out, const b2Transform& xf, float degrees) const;
};

// The grid cells a bounding box touches, corners included.
struct CellRange {
    int x0, y0, x1, y1;
    int count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
};

class OverlapPass {
public:
    explicit OverlapPass(ContactPairs& pairs) : pairs_(pairs) {}

    void add(Collider& collider);
    // Takes the collider out of the pass; its pairs carry on until the next step decides them.
    void remove(Collider& collider);
    // Ends every pair of a collider leaving the physics now, while both sides are still in memory.
    void endPairsOf(Collider& collider);
    // Where the collider is this step: its shape in its object's frame, at the object's pose. `sameAsLast`
    // says the shape is the one placed at the last step.
    void place(Collider& collider, const FixtureShape& shape, Pose pose, bool sameAsLast);
    // Tests this step's pairs and reports those that began or ended. `hierarchyChanges` is the world's
    // count of re-parentings: when it moves, which colliders are parts of one thing may have changed too.
    void findContacts(const std::vector<BodyFixture>& fixtures, std::uint64_t hierarchyChanges);
    // The solids a dynamic body came near in the last findContacts, and those near the step before that
    // no longer are: the stand-ins to place and to drop.
    const std::vector<Collider*>& nearSolids() const { return near_; }
    const std::vector<Collider*>& solidsLeft() const { return left_; }
    const FixtureShape& shapeOf(Collider& collider) const;

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Collider* collider = nullptr;
        b2Transform xf;
        float degrees = 0; // of xf, so an unturned move skips the sine and cosine
        b2AABB box;
        CellRange cells;
        bool trigger = false;
        bool live = false;          // placed this step and not pending destroy
        bool large = false;         // spans too many cells to sit in the grid
        std::uint32_t seen = 0;     // query that last met it
        std::uint32_t nearStep = 0; // step a dynamic solid last came near
        // Since the last findContacts: moved, turned, reshaped, turned trigger or solid, new, or moved to
        // another index (which decides which of two triggers reports their pair, and the grid's order).
        bool changed = true;
        bool wasLive = false;          // live in the last findContacts
        b2AABB lastBox;                // box in the last findContacts
        std::uint32_t skippedStep = 0; // step its query was skipped, its pairs kept as they were
    };
    struct Querier {
        Collider* collider;
        const b2Shape* shape;
        const b2Transform* xf;
        b2AABB box;
        bool sensor;
        bool dynamic;      // a fixture on a dynamic body
        std::size_t entry; // its own entry, or npos for a body fixture
    };
    struct Pair {
        Collider* a;
        Collider* b;
        std::uint32_t step;
        Collider* finder; // whose query found it last, a or b
    };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void noteChanges();
    bool unchangedAround(const Entry& e) const;
    bool keptBySkippedQuery(const Pair& p) const;
    // The bounds a query reads the grid over: a dynamic solid's reach further, for the solids near it.
    static b2AABB reachOf(const Querier& q);
    void markBuckets(const CellRange& r);
    void buildGrid();
    void scan(const Querier& q, const CellRange& r);
    int firstMeeting(const Entry& e, const CellRange& r) const;
    void query(const Querier& q);
    void consider(const Querier& q, std::size_t index);
    void found(Collider& a, Collider& b, bool trigger);
    void endStalePairs();
    void endPair(std::unordered_map<PairKey, Pair, PairKeyHash>::iterator it);

    ContactPairs& pairs_;
    std::vector<Entry> entries_;
    std::vector<ShapeStore> shapes_; // beside entries_, index for index
    std::vector<std::size_t> large_;
    std::vector<Querier> queriers_; // this step's queries, in the order they run
    // Among many entries the grid fills only the buckets this step's queries read: most entries (bullets
    // in flight) sit in none of them and cost a look at a bit each.
    std::vector<std::uint64_t> bucketRead_;   // a bit per bucket
    std::vector<std::uint32_t> slotOf_;       // a read bucket's place in bucketStart_
    std::uint32_t slots_ = 0;                 // buckets read
    CellRange readSpan_{};                    // holds every read cell
    std::vector<std::uint32_t> inReadBucket_; // entries with a cell in one, by index
    std::vector<std::uint32_t> bucketStart_;  // by slot
    std::vector<std::uint32_t> bucketItems_;
    std::vector<std::uint32_t> cursor_;
    std::uint32_t bucketMask_ = 0;
    bool gridded_ = false;                            // this step's queries go through the grid
    std::vector<std::pair<int, std::size_t>> ranked_; // a scan's entries by when the grid would meet them
    std::unordered_map<PairKey, Pair, PairKeyHash> overlapping_;
    std::vector<Collider*> near_, wasNear_, left_;
    std::vector<b2AABB> changes_; // boxes, old and new, of what changed since the last step
    std::vector<b2AABB> vacated_; // boxes of entries removed since the last step
    std::uint64_t hierarchyChanges_ = 0;
    std::uint32_t step_ = 0;
    std::uint32_t queryStamp_ = 0;
};

} // namespace engine
