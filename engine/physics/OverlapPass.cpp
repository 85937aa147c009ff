#include "engine/physics/OverlapPass.h"

#include "engine/core/Object.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// Grid cells are a metre square: a bullet or a pickup sits in one to four of them.
constexpr float kCellSize = 1.0f;
// Colliders over this many cells (a floor, a wide zone) are tested against every querier instead.
constexpr int kMostCells = 16;
// Below this many entries, and with no dynamic body's solid asking which solids are near it, a query tests
// the bounds of every entry instead of going through a grid.
constexpr std::size_t kFewestForGrid = 32;
// From this many entries on, the grid fills only the buckets the step's queries read.
constexpr std::size_t kFewestForSparseGrid = 256;
// Past this many changed bounds in a step (bullets in flight, say) testing each resting trigger against them
// costs more than the queries it would spare: every trigger queries.
constexpr std::size_t kMostChangesToSkipBy = 64;
// How near a dynamic body's solid must come for a solid to get its stand-in body: more than either
// moves in a step, so the stand-in is in place before they touch.
constexpr float kNearMargin = 0.5f;

int cellOf(float v) {
    const float scaled = v * (1 / kCellSize);
    const int truncated = static_cast<int>(scaled);
    return truncated - (scaled < static_cast<float>(truncated) ? 1 : 0);
}

CellRange cellsOf(const b2AABB& box) {
    return {cellOf(box.lowerBound.x), cellOf(box.lowerBound.y), cellOf(box.upperBound.x), cellOf(box.upperBound.y)};
}

constexpr CellRange kEveryCell{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

// The smallest range holding both.
CellRange spanOf(const CellRange& a, const CellRange& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool meet(const CellRange& a, const CellRange& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

std::uint32_t bucketOf(int x, int y, std::uint32_t mask) {
    return (static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u) & mask;
}

b2AABB grown(b2AABB box, float by) {
    box.lowerBound -= b2Vec2(by, by);
    box.upperBound += b2Vec2(by, by);
    return box;
}

// Box2D's overlap test counts shapes this close (past their radii) as touching.
constexpr float kOverlapSlack = 10.0f * b2_epsilon;

// A box that stands square to the world axes, as most zones and obstacle parts do.
bool isSquareBox(const b2Shape& shape, const b2Transform& xf) {
    if (shape.GetType() != b2Shape::e_polygon || xf.q.s != 0 || xf.q.c != 1) return false;
    const auto& p = static_cast<const b2PolygonShape&>(shape);
    if (p.m_count != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (p.m_normals[i].x != 0 && p.m_normals[i].y != 0) return false;
    return true;
}

// The box's own extent: its bounding box (Box2D's, skin included) less the skin Box2D keeps around polygons.
b2AABB coreOf(const b2Shape& box, const b2AABB& bounds) { return grown(bounds, -box.m_radius); }

float gap(float lowA, float highA, float lowB, float highB) { return std::max({lowA - highB, lowB - highA, 0.0f}); }

// Overlap of two sensors as Box2D's distance routine finds it, worked out directly for the common shapes
// (circles: bullets, pickups, the avatar; square boxes: zones and obstacle parts).
std::optional<bool> quickOverlap(const b2Shape& a, const b2Transform& xa, const b2AABB& boxA, const b2Shape& b,
                                 const b2Transform& xb, const b2AABB& boxB) {
    const bool circleA = a.GetType() == b2Shape::e_circle, circleB = b.GetType() == b2Shape::e_circle;
    if (circleA && circleB) {
        const b2Vec2 d =
            b2Mul(xa, static_cast<const b2CircleShape&>(a).m_p) - b2Mul(xb, static_cast<const b2CircleShape&>(b).m_p);
        return d.Length() - a.m_radius - b.m_radius < kOverlapSlack;
    }
    if (circleA != circleB) {
        const b2Shape& circle = circleA ? a : b;
        const b2Shape& box = circleA ? b : a;
        const b2Transform& boxXf = circleA ? xb : xa;
        if (!isSquareBox(box, boxXf)) return std::nullopt;
        const b2Vec2 c = b2Mul(circleA ? xa : xb, static_cast<const b2CircleShape&>(circle).m_p);
        const b2AABB core = coreOf(box, circleA ? boxB : boxA);
        const b2Vec2 d(gap(c.x, c.x, core.lowerBound.x, core.upperBound.x),
                       gap(c.y, c.y, core.lowerBound.y, core.upperBound.y));
        return d.Length() - circle.m_radius - box.m_radius < kOverlapSlack;
    }
    if (!isSquareBox(a, xa) || !isSquareBox(b, xb)) return std::nullopt;
    const b2AABB p = coreOf(a, boxA), q = coreOf(b, boxB);
    const b2Vec2 d(gap(p.lowerBound.x, p.upperBound.x, q.lowerBound.x, q.upperBound.x),
                   gap(p.lowerBound.y, p.upperBound.y, q.lowerBound.y, q.upperBound.y));
    return d.Length() - a.m_radius - b.m_radius < kOverlapSlack;
}

// Box2D's own test: overlap for a sensor pair, a manifold with points for two solids.
// The boxes are the shapes' bounding boxes as Box2D computes them at those transforms.
bool touching(const b2Shape& a, const b2Transform& xa, const b2AABB& boxA, const b2Shape& b, const b2Transform& xb,
              const b2AABB& boxB, bool sensor) {
    const bool circleA = a.GetType() == b2Shape::e_circle, circleB = b.GetType() == b2Shape::e_circle;
    if (sensor) {
        if (const std::optional<bool> quick = quickOverlap(a, xa, boxA, b, xb, boxB)) return *quick;
        return b2TestOverlap(&a, 0, &b, 0, xa, xb);
    }
    b2Manifold m;
    if (circleA && circleB)
        b2CollideCircles(&m, static_cast<const b2CircleShape*>(&a), xa, static_cast<const b2CircleShape*>(&b), xb);
    else if (circleB)
        b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(&a), xa, static_cast<const b2CircleShape*>(&b),
                                  xb);
    else if (circleA)
        b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(&b), xb, static_cast<const b2CircleShape*>(&a),
                                  xa);
    else
        b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(&a), xa, static_cast<const b2PolygonShape*>(&b), xb);
    return m.pointCount > 0;
}

} // namespace

const b2Shape& ShapeStore::shape() const {
    if (kind == ShapeKind::Circle) return circle;
    return box;
}

void ShapeStore::build(const FixtureShape& shape) {
    kind = shape.kind;
    from = shape;
    const b2Vec2 centre(shape.centre.x, shape.centre.y);
    if (kind == ShapeKind::Box) {
        box.SetAsBox(std::max(shape.size.x / 2, b2_linearSlop), std::max(shape.size.y / 2, b2_linearSlop), centre,
                     shape.degrees * kRadiansPerDegree);
        local.lowerBound = local.upperBound = box.m_vertices[0];
        for (int i = 1; i < box.m_count; ++i) {
            local.lowerBound = b2Min(local.lowerBound, box.m_vertices[i]);
            local.upperBound = b2Max(local.upperBound, box.m_vertices[i]);
        }
    } else {
        circle.m_p = centre;
        circle.m_radius = std::max(shape.size.x, b2_linearSlop);
        local.lowerBound = local.upperBound = centre;
    }
    skin = this->shape().m_radius;
}

void ShapeStore::bounds(b2AABB& out, const b2Transform& xf, float degrees) const {
    if (degrees != 0) {
        shape().ComputeAABB(&out, xf, 0);
        return;
    }
    // Unturned: Box2D's bounds are the local ones moved by the position, rounded alike (adding the same
    // number keeps the order of the vertices' coordinates), and grown by the skin or the radius.
    out.lowerBound.Set(local.lowerBound.x + xf.p.x - skin, local.lowerBound.y + xf.p.y - skin);
    out.upperBound.Set(local.upperBound.x + xf.p.x + skin, local.upperBound.y + xf.p.y + skin);
}

void OverlapPass::add(Collider& collider) {
    Collider::State& s = collider.state();
    s.inOverlap = true;
    s.overlapIndex = entries_.size();
    Entry& e = entries_.emplace_back();
    e.collider = &collider;
    e.xf.SetIdentity();
    shapes_.emplace_back();
}

void OverlapPass::remove(Collider& collider) {
    Collider::State& s = collider.state();
    if (!s.inOverlap) return;
    const std::size_t i = s.overlapIndex;
    if (entries_[i].wasLive) vacated_.push_back(entries_[i].lastBox);
    entries_[i] = entries_.back();
    shapes_[i] = shapes_.back();
    entries_[i].collider->state().overlapIndex = i;
    entries_[i].changed = true;
    entries_.pop_back();
    shapes_.pop_back();
    s.inOverlap = false;
    for (auto* list : {&near_, &wasNear_, &left_}) std::erase(*list, &collider);
}

const FixtureShape& OverlapPass::shapeOf(Collider& collider) const {
    return shapes_[collider.state().overlapIndex].from;
}

void OverlapPass::endPairsOf(Collider& collider) {
    const std::uint64_t id = collider.state().id;
    for (auto it = overlapping_.begin(); it != overlapping_.end() && collider.state().overlapPairs > 0;) {
        const auto next = std::next(it);
        if (it->first.low == id || it->first.high == id) endPair(it);
        it = next;
    }
}

void OverlapPass::place(Collider& collider, const FixtureShape& shape, Pose pose, bool sameAsLast) {
    Collider::State& s = collider.state();
    Entry& e = entries_[s.overlapIndex];
    ShapeStore& store = shapes_[s.overlapIndex];
    // A new entry's shape is not built yet, so it is always placed.
    bool moved = false;
    if (store.kind == ShapeKind::None || (!sameAsLast && !sameShape(shape, store.from))) {
        store.build(shape);
        moved = true;
    }
    const b2Vec2 position(pose.position.x, pose.position.y);
    if (!(position == e.xf.p)) {
        e.xf.p = position;
        moved = true;
    }
    if (pose.angle != e.degrees) {
        e.xf.q.Set(pose.angle * kRadiansPerDegree);
        e.degrees = pose.angle;
        moved = true;
    }
    if (shape.sensor != e.trigger) {
        e.trigger = shape.sensor;
        e.changed = true;
    }
    e.live = !collider.object().destroyPending();
    if (!moved) return; // its bounds and cells stand
    e.changed = true;
    store.bounds(e.box, e.xf, e.degrees);
    e.cells = cellsOf(e.box);
    e.large = e.cells.count() > kMostCells;
}

void OverlapPass::findContacts(const std::vector<BodyFixture>& fixtures, std::uint64_t hierarchyChanges) {
    ++step_;
    std::swap(near_, wasNear_);
    near_.clear();
    noteChanges();
    const bool sameHierarchy = hierarchyChanges == hierarchyChanges_;
    hierarchyChanges_ = hierarchyChanges;
    bucketMask_ = 63;
    while (bucketMask_ + 1 < entries_.size() * 2) bucketMask_ = bucketMask_ * 2 + 1;
    // Every query is known before the grid is built, so the grid holds just what they will read.
    queriers_.clear();
    for (const BodyFixture& f : fixtures) {
        const b2Transform& xf = f.fixture->GetBody()->GetTransform();
        Querier& q = queriers_.emplace_back(
            Querier{f.collider, f.fixture->GetShape(), &xf, {}, f.fixture->IsSensor(), f.dynamic, npos});
        q.shape->ComputeAABB(&q.box, xf, 0);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.live || !e.trigger) continue;
        if (sameHierarchy && unchangedAround(e)) {
            entries_[i].skippedStep = step_;
            continue;
        }
        queriers_.push_back({e.collider, &shapes_[i].shape(), &e.xf, e.box, true, false, i});
    }
    gridded_ = entries_.size() >= kFewestForGrid ||
               std::any_of(fixtures.begin(), fixtures.end(),
                           [](const BodyFixture& f) { return f.dynamic && !f.fixture->IsSensor(); });
    buildGrid();
    for (const Querier& q : queriers_) query(q);
    endStalePairs();
    left_.clear();
    for (Collider* c : wasNear_)
        if (entries_[c->state().overlapIndex].nearStep != step_) left_.push_back(c);
    for (Entry& e : entries_) {
        e.wasLive = e.live;
        e.lastBox = e.box;
        e.changed = false;
        e.live = false; // until placed again
    }
}

void OverlapPass::noteChanges() {
    changes_.swap(vacated_);
    vacated_.clear();
    for (const Entry& e : entries_) {
        if (changes_.size() > kMostChangesToSkipBy) return;
        if (!e.changed && e.live == e.wasLive) continue;
        if (e.wasLive) changes_.push_back(e.lastBox);
        if (e.live) changes_.push_back(e.box);
    }
}

// Its query would meet the same entries, in the same state and order, as in the last step: whatever changed
// is out of its bounds now and was then, and only entries within its bounds make pairs with it.
bool OverlapPass::unchangedAround(const Entry& e) const {
    if (e.changed || !e.wasLive || changes_.size() > kMostChangesToSkipBy) return false;
    return std::none_of(changes_.begin(), changes_.end(), [&](const b2AABB& box) { return b2TestOverlap(box, e.box); });
}

bool OverlapPass::keptBySkippedQuery(const Pair& p) const {
    const Collider::State& s = p.finder->state();
    return s.inOverlap && entries_[s.overlapIndex].skippedStep == step_;
}

b2AABB OverlapPass::reachOf(const Querier& q) { return q.dynamic && !q.sensor ? grown(q.box, kNearMargin) : q.box; }

// Notes the buckets a query over `r` will read; a range wider than the grid reads every entry instead.
void OverlapPass::markBuckets(const CellRange& r) {
    if (r.count() > static_cast<int>(bucketMask_) + 1) return;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            const std::uint32_t b = bucketOf(x, y, bucketMask_);
            std::uint64_t& word = bucketRead_[b / 64];
            const std::uint64_t bit = std::uint64_t{1} << (b % 64);
            if (word & bit) continue;
            word |= bit;
            slotOf_[b] = slots_++;
        }
    readSpan_ = slots_ == 0 ? r : spanOf(readSpan_, r);
}

// A spatial hash rebuilt each step by counting sort, of the buckets this step's queries read: each holds
// the entries with a cell in it, by index, once per such cell. With few entries every bucket is filled,
// as finding those read would cost more than it spares. No allocation once sized.
void OverlapPass::buildGrid() {
    large_.clear();
    const std::uint32_t buckets = bucketMask_ + 1;
    slotOf_.resize(buckets);
    bucketRead_.resize((buckets + 63) / 64);
    slots_ = 0;
    if (gridded_ && entries_.size() < kFewestForSparseGrid) {
        std::fill(bucketRead_.begin(), bucketRead_.end(), ~std::uint64_t{0});
        for (std::uint32_t b = 0; b < buckets; ++b) slotOf_[b] = b;
        slots_ = buckets;
        readSpan_ = kEveryCell;
    } else {
        std::fill(bucketRead_.begin(), bucketRead_.end(), 0);
        if (gridded_)
            for (const Querier& q : queriers_) markBuckets(cellsOf(reachOf(q)));
    }
    const auto read = [&](std::uint32_t b) { return (bucketRead_[b / 64] >> (b % 64) & 1) != 0; };
    // Calls `visit` with the slot of each of the entry's cells whose bucket is read.
    const auto eachReadCell = [&](const Entry& e, auto&& visit) {
        const CellRange& r = e.cells;
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                if (const std::uint32_t b = bucketOf(x, y, bucketMask_); read(b)) visit(slotOf_[b]);
    };
    bucketStart_.assign(slots_ + 1, 0);
    inReadBucket_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.live) continue;
        if (e.large) {
            large_.push_back(i);
            continue;
        }
        // An entry wholly outside the read cells is in no read bucket but through a collision of the
        // hash, where no query would find it touching: it is left out without hashing its cells.
        if (slots_ == 0 || !meet(e.cells, readSpan_)) continue;
        bool in = false;
        eachReadCell(e, [&](std::uint32_t slot) {
            ++bucketStart_[slot + 1];
            in = true;
        });
        if (in) inReadBucket_.push_back(static_cast<std::uint32_t>(i));
    }
    for (std::uint32_t slot = 0; slot < slots_; ++slot) bucketStart_[slot + 1] += bucketStart_[slot];
    bucketItems_.resize(bucketStart_.back());
    cursor_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    for (const std::uint32_t i : inReadBucket_)
        eachReadCell(entries_[i], [&](std::uint32_t slot) { bucketItems_[cursor_[slot]++] = i; });
}

void OverlapPass::query(const Querier& q) {
    ++queryStamp_;
    const CellRange r = cellsOf(reachOf(q));
    if (!gridded_) {
        scan(q, r);
    } else if (r.count() > static_cast<int>(bucketMask_) + 1) {
        // Wider than the grid: every entry is a candidate anyway.
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live && !entries_[i].large) consider(q, i);
    } else {
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) {
                const std::uint32_t slot = slotOf_[bucketOf(x, y, bucketMask_)];
                for (std::uint32_t k = bucketStart_[slot]; k < bucketStart_[slot + 1]; ++k)
                    consider(q, bucketItems_[k]);
            }
    }
    for (std::size_t i : large_) consider(q, i);
}

// The entries the grid would have met whose bounds touch the querier's, in the order it would have met them:
// by the first of the querier's cells whose bucket holds one of theirs, then by index. Only those get past
// consider's bounds test, and nothing before that test acts but for a dynamic solid's query, which uses the
// grid.
void OverlapPass::scan(const Querier& q, const CellRange& r) {
    const bool wide = r.count() > static_cast<int>(bucketMask_) + 1;
    ranked_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.live || e.large || !b2TestOverlap(e.box, q.box)) continue;
        if (const int at = wide ? 0 : firstMeeting(e, r); at >= 0) ranked_.emplace_back(at, i);
    }
    std::sort(ranked_.begin(), ranked_.end());
    for (const auto& [at, i] : ranked_) consider(q, i);
}

// Which of the cells of `r`, counted row by row, first maps to a bucket the entry sits in; -1 if none.
int OverlapPass::firstMeeting(const Entry& e, const CellRange& r) const {
    int at = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x, ++at) {
            const std::uint32_t b = bucketOf(x, y, bucketMask_);
            for (int ey = e.cells.y0; ey <= e.cells.y1; ++ey)
                for (int ex = e.cells.x0; ex <= e.cells.x1; ++ex)
                    if (bucketOf(ex, ey, bucketMask_) == b) return at;
        }
    return -1;
}

void OverlapPass::consider(const Querier& q, std::size_t index) {
    Entry& e = entries_[index];
    if (e.seen == queryStamp_ || index == q.entry) return;
    e.seen = queryStamp_;
    // Two triggers meet from both sides; the lower entry's query reports them.
    if (q.entry != npos && e.trigger && index < q.entry) return;
    // Box2D reported a pair only when a dynamic body took part: a trigger rode one, a solid did not.
    if (!e.trigger && !q.sensor && q.entry == npos && q.dynamic) {
        if (e.nearStep != step_ && b2TestOverlap(e.box, grown(q.box, kNearMargin)) &&
            !partsOfOneThing(e.collider->object(), q.collider->object())) {
            e.nearStep = step_;
            near_.push_back(e.collider);
        }
    }
    if (!e.trigger && q.entry == npos && !q.dynamic) return;
    if (!b2TestOverlap(e.box, q.box)) return;
    if (partsOfOneThing(e.collider->object(), q.collider->object())) return;
    const bool sensor = e.trigger || q.sensor;
    if (!touching(shapes_[index].shape(), e.xf, e.box, *q.shape, *q.xf, q.box, sensor)) return;
    found(*q.collider, *e.collider, sensor);
}

void OverlapPass::found(Collider& a, Collider& b, bool trigger) {
    auto [it, added] = overlapping_.try_emplace(pairKeyOf(a.state().id, b.state().id), Pair{&a, &b, step_, &a});
    it->second.step = step_;
    it->second.finder = &a;
    if (!added) return;
    ++a.state().overlapPairs;
    ++b.state().overlapPairs;
    pairs_.begin(a, b, trigger);
}

void OverlapPass::endStalePairs() {
    for (auto it = overlapping_.begin(); it != overlapping_.end();) {
        const auto next = std::next(it);
        if (it->second.step != step_ && !keptBySkippedQuery(it->second)) endPair(it);
        it = next;
    }
}

void OverlapPass::endPair(std::unordered_map<PairKey, Pair, PairKeyHash>::iterator it) {
    Pair p = it->second;
    overlapping_.erase(it);
    --p.a->state().overlapPairs;
    --p.b->state().overlapPairs;
    pairs_.end(*p.a, *p.b);
}

} // namespace engine
