/*
 * Keeps a collider's Box2D fixtures in line with its object and settings. Setters and the enable
 * hooks only store values and mark the collider dirty; rebuild later drops the old fixtures, picks
 * the slot of the nearest rigidbody or a ground slot, and hands buildShapes a FixtureSink that
 * creates the new ones. Collider, slot and physics service hold references to one another, so
 * teardown undoes them in a fixed order: fixtures, slot, registration.
 */
#include "engine/Collider2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace engine {

namespace {
uint64_t g_nextSerial = 0;

std::string describe(const Collider2D& c) { return std::string(c.kindName()) + " on '" + c.gameObject().name() + "'"; }

bool finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Maps the collider's local points into its body's frame: the object's world affine (scale,
// rotation and any parent's scale) followed by the inverse of the body's rigid pose.
struct BodyFrameMap {
    // (a, b) is where the local x axis lands, (c, d) the y axis, and (tx, ty) the local origin.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    b2Vec2 apply(Vector2 p) const { return b2Vec2(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }
    float radiusScale() const {
        // A circle stays a circle under uneven scale by taking the longer axis: a scale of 2 by 3
        // gives 3. Rotation does not change these lengths.
        return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d));
    }
};

// `ownFrame`: in the frame of the slot's own pose even when it stands on a shared ground body
// (which stands at the origin, so its fixtures are placed in world coordinates).
BodyFrameMap makeMap(Transform& t, const BodySlot& slot, bool ownFrame = false) {
    // Transforming the origin and two unit points captures the full affine map, including skew
    // from scaled and rotated parents.
    Vector3 o = t.TransformPoint(Vector3(0, 0, 0));
    Vector3 ex = t.TransformPoint(Vector3(1, 0, 0)) - o;
    Vector3 ey = t.TransformPoint(Vector3(0, 1, 0)) - o;
    // For an unrotated object at (100, 0) on a shared ground body, the local point (1, 0) maps to
    // (101, 0), but to (1, 0) in its own frame.
    const bool atOrigin = slot.sharedGround && !ownFrame;
    const Vector2 bodyAt = atOrigin ? Vector2(0, 0) : slot.position;
    // The angle is negated to undo the body's turn: with the body at 90 degrees, a world offset of
    // (0, 1) becomes (1, 0) in its frame.
    float rad = atOrigin ? 0.0f : -slot.rotation * kDeg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    auto rot = [&](float x, float y) { return Vector2(cs * x - sn * y, sn * x + cs * y); };
    Vector2 col0 = rot(ex.x, ex.y), col1 = rot(ey.x, ey.y);
    Vector2 trans = rot(o.x - bodyAt.x, o.y - bodyAt.y);
    BodyFrameMap m;
    m.a = col0.x;
    m.b = col0.y;
    m.c = col1.x;
    m.d = col1.y;
    m.tx = trans.x;
    m.ty = trans.y;
    return m;
}

// Takes shapes in the collider's local space, adds its offset, maps them into the body's frame and
// appends each fixture made to `out`. Whenever `ownFrame` is given, `physics` and `slot` must be
// too, because keep dereferences both.
class FixtureSink : public ShapeSink {
public:
    // `ownFrame`: on a shared ground body, the map into the frame of the object's own slot, where
    // each shape is kept too so the moment it meets something is found as on a body of its own.
    FixtureSink(Collider2D& c, b2Body& body, BodyFrameMap map, std::vector<b2Fixture*>& out,
                std::optional<BodyFrameMap> ownFrame = std::nullopt, Physics2D* physics = nullptr,
                const BodySlot* slot = nullptr)
        : collider_(c), body_(body), map_(map), out_(out), ownFrame_(ownFrame), physics_(physics), slot_(slot) {
        def_.isSensor = c.isTrigger();
        def_.density = c.density();
        def_.friction = c.friction();
        def_.restitution = 0;
        def_.filter.categoryBits = c.categoryBits();
        def_.filter.maskBits = c.maskBits();
        def_.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    }

    void polygon(const std::vector<Vector2>& points) override {
        if (points.size() < 3 || points.size() > b2_maxPolygonVertices) {
            warn("has " + std::to_string(points.size()) + " polygon points (3 to 8 allowed)");
            return;
        }
        b2Vec2 v[b2_maxPolygonVertices];
        int n = 0;
        for (Vector2 p : points) {
            Vector2 q = p + collider_.offset();
            if (!finite(q)) return warn("has a point that is not a finite number");
            v[n++] = map_.apply(q);
        }
        // Box2D drops points closer than its slop and needs a hull of some area: a box of (near)
        // zero size would trip its assertion, so it gets no fixture and a warning instead.
        // Measured from its first point: in world coordinates far from the origin (a shared
        // ground body stands there) the products would swallow a thin box's area.
        float area2 = 0;
        // A fan of triangles from the first point sums to twice the area: a unit square gives 1 +
        // 1 = 2. The sign follows the winding, which a mirrored scale flips, hence the fabs below.
        for (int i = 1; i + 1 < n; ++i) area2 += b2Cross(v[i] - v[0], v[i + 1] - v[0]);
        float minSide = 1e30f;
        for (int i = 0; i < n; ++i) minSide = std::min(minSide, (v[(i + 1) % n] - v[i]).Length());
        if (std::fabs(area2) * 0.5f < b2_linearSlop * b2_linearSlop * 4 || minSide < 2 * b2_linearSlop)
            return warn("is too small for a solid shape (sides under " + std::to_string(2 * b2_linearSlop) + ")");
        b2PolygonShape shape;
        shape.Set(v, n);
        b2Fixture* f = add(shape);
        if (ownFrame_) {
            // The array is refilled from the input points because it holds coordinates in the
            // shared body's frame until now.
            for (int i = 0; i < n; ++i) v[i] = ownFrame_->apply(points[static_cast<size_t>(i)] + collider_.offset());
            b2PolygonShape own;
            own.Set(v, n);
            keep(f, own);
        }
    }

    void edge(Vector2 a, Vector2 b) override {
        Vector2 qa = a + collider_.offset(), qb = b + collider_.offset();
        if (!finite(qa) || !finite(qb)) return warn("has a point that is not a finite number");
        b2Vec2 va = map_.apply(qa), vb = map_.apply(qb);
        // A zero-length segment has no normal; skipping it leaves the rest of the wall whole.
        if ((vb - va).LengthSquared() < b2_linearSlop * b2_linearSlop) return;
        b2EdgeShape shape;
        shape.SetTwoSided(va, vb);
        b2Fixture* f = add(shape);
        if (ownFrame_) {
            b2EdgeShape own;
            own.SetTwoSided(ownFrame_->apply(qa), ownFrame_->apply(qb));
            keep(f, own);
        }
    }

    void circle(Vector2 center, float radius) override {
        Vector2 q = center + collider_.offset();
        if (!finite(q) || !std::isfinite(radius) || radius < 0)
            return warn("has a bad circle (radius " + std::to_string(radius) + ")");
        b2CircleShape shape;
        shape.m_p = map_.apply(q);
        shape.m_radius = radius * map_.radiusScale();
        b2Fixture* f = add(shape);
        if (ownFrame_) {
            b2CircleShape own;
            own.m_p = ownFrame_->apply(q);
            own.m_radius = radius * ownFrame_->radiusScale();
            keep(f, own);
        }
    }

    bool warned() const { return warned_; }

private:
    b2Fixture* add(const b2Shape& shape) {
        def_.shape = &shape;
        // CreateFixture clones the shape, so the caller's local one may go out of scope;
        // def_.shape is set afresh for each fixture.
        out_.push_back(body_.CreateFixture(&def_));
        return out_.back();
    }
    template <class Shape>
    void keep(b2Fixture* f, const Shape& own) {
        physics_->keepOwnFrameShape(*f, Physics2D::OwnFrameShape{own, b2Vec2(slot_->position.x, slot_->position.y),
                                                                 slot_->rotation * kDeg2Rad});
    }
    void warn(const std::string& what) {
        // A sink lives for one rebuild, so a collider with many bad shapes logs one warning per
        // rebuild, about the first of them.
        if (warned_) return;
        warned_ = true;
        log::warning(describe(collider_) + " " + what + "; it has no shape there");
    }

    Collider2D& collider_;
    b2Body& body_;
    BodyFrameMap map_;
    std::vector<b2Fixture*>& out_;
    std::optional<BodyFrameMap> ownFrame_;
    Physics2D* physics_;
    const BodySlot* slot_;
    b2FixtureDef def_;
    bool warned_ = false;
};
}  // namespace

// Serials start at 1 and follow the order of construction.
Collider2D::Collider2D() : serial_(++g_nextSerial) {}

// Each fixture's user data holds this collider's address, so no fixture may outlive it. After
// onDestroy has run teardown, this second call finds no service and returns.
Collider2D::~Collider2D() { teardown(); }

Physics2D* Collider2D::physics() {
    // The service is found on first need and the collider registered once. Before it is attached
    // to a live object this stays null, so setters merely store their values, and changed in
    // onCreate marks the collider later.
    if (!physics_ && attached() && alive()) {
        physics_ = &gameObject().world().service<Physics2D>();
        physics_->registerCollider(*this);
    }
    return physics_;
}

void Collider2D::teardown() {
    if (!physics_) return;
    // destroyFixtures needs slot_ to reach the body, and detachFromSlot needs physics_ to release
    // the slot, so neither may be cleared earlier.
    destroyFixtures();
    detachFromSlot();
    physics_->unregisterCollider(*this);
    physics_ = nullptr;
}

void Collider2D::changed() {
    if (Physics2D* p = physics()) p->markDirty(*this);
}

void Collider2D::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    changed();
}

void Collider2D::setOffset(Vector2 offset) {
    offset_ = offset;
    changed();
}

void Collider2D::setCategoryBits(uint16_t bits) {
    categoryBits_ = bits;
    changed();
}

void Collider2D::setMaskBits(uint16_t bits) {
    maskBits_ = bits;
    changed();
}

void Collider2D::setDensity(float density) {
    density_ = density;
    changed();
}

void Collider2D::setFriction(float friction) {
    friction_ = friction;
    changed();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Once the collider is in a slot, the answer is the rigidbody chosen by the last rebuild.
    if (slot_) return slot_->rigidbody;
    return attached() ? gameObject().getComponentInParent<Rigidbody2D>() : nullptr;  // not built yet
}

void Collider2D::onCreate() { changed(); }
void Collider2D::onEnable() { changed(); }
// Disabling removes nothing at once: the fixtures stay until rebuild finds the collider inactive.
void Collider2D::onDisable() { changed(); }
void Collider2D::onDestroy() { teardown(); }

void Collider2D::destroyFixtures() {
    if (fixtures_.empty()) return;
    // The list is moved out first, so a forgetFixture call arriving during the loop cannot shift
    // the vector being walked.
    auto fixtures = std::move(fixtures_);
    fixtures_.clear();
    // Without a body the pointers are simply dropped, since Box2D frees a body's fixtures along
    // with it.
    if (slot_ && slot_->body) {
        for (b2Fixture* f : fixtures) {
            // The kept shape is looked up by its fixture, so it is forgotten while that fixture
            // still exists.
            if (physics_) physics_->forgetOwnFrameShape(*f);
            slot_->body->DestroyFixture(f);
        }
        slot_->massDirty = true;
    }
}

// Drops the pointer without destroying the fixture; one that is not in the list is ignored.
void Collider2D::forgetFixture(b2Fixture* f) {
    auto it = std::find(fixtures_.begin(), fixtures_.end(), f);
    if (it != fixtures_.end()) fixtures_.erase(it);
}

void Collider2D::detachFromSlot() {
    if (!slot_) return;
    BodySlot* slot = slot_;
    slot_ = nullptr;
    auto it = std::find(slot->colliders.begin(), slot->colliders.end(), this);
    if (it != slot->colliders.end()) slot->colliders.erase(it);
    if (onChild_) {
        onChild_ = false;
        if (physics_) physics_->unwatchChild(*this);
    }
    slot->massDirty = true;
    // This comes last because the slot is handed back here, and nothing may touch it afterwards.
    if (physics_ && !slot->rigidbody) physics_->releaseGroundSlot(*slot);
}

void Collider2D::rebuild() {
    if (!physics_) return;
    // The old fixtures go while slot_ still names the body that owns them; below, it may change to
    // another.
    destroyFixtures();
    if (!isActiveAndEnabled()) {
        detachFromSlot();
        return;
    }
    Rigidbody2D* rb = physics_->nearestRigidbody(gameObject());
    BodySlot* target = nullptr;
    // A rigidbody that cannot provide a body counts as none, and the collider stands on a ground
    // slot instead.
    if (rb && rb->ensureBody())
        target = &rb->slot();
    else
        target = &physics_->groundSlot(gameObject());
    // With an unchanged target, the collider keeps its place in the slot's list and its child
    // watch.
    if (target != slot_) {
        detachFromSlot();
        slot_ = target;
        target->colliders.push_back(this);
        // A slot that belongs to another object means this collider sits below its body, so its
        // own movement relative to that body has to be watched.
        if (target->object != &gameObject()) {
            onChild_ = true;
            physics_->watchChild(*this);
        }
    }
    // Taken anew on each rebuild, since the child may have moved while staying in the same slot.
    if (onChild_) physics2d::relativePose(transform(), *slot_, relPosition, relRotation, relScale);
    std::optional<BodyFrameMap> ownFrame;
    if (slot_->sharedGround) ownFrame = makeMap(transform(), *slot_, true);
    // The sink appends straight to fixtures_, which destroyFixtures emptied above.
    FixtureSink sink(*this, *slot_->body, makeMap(transform(), *slot_), fixtures_, ownFrame, physics_, slot_);
    buildShapes(sink);
    slot_->massDirty = true;
}

}  // namespace engine
