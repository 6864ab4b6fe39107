#include "engine/Physics2D.h"

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rigidbody2D.h"
#include "engine/SpringJoint2D.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

namespace physics2d {
void readPose(Transform& t, Vector2& position, float& rotation, Vector2& scale) {
    Vector3 p = t.position();
    position = Vector2(p.x, p.y);
    rotation = t.rotation();
    Vector3 s = t.lossyScale();
    scale = Vector2(s.x, s.y);
}

void relativePose(Transform& t, const BodySlot& slot, Vector2& position, float& rotation, Vector2& scale) {
    Vector3 p = t.position();
    float rad = -slot.rotation / kRad2Deg;
    float c = std::cos(rad), s = std::sin(rad);
    float dx = p.x - slot.position.x, dy = p.y - slot.position.y;
    position = Vector2(c * dx - s * dy, s * dx + c * dy);
    rotation = t.rotation() - slot.rotation;
    Vector3 ls = t.lossyScale();
    scale = Vector2(ls.x, ls.y);
}

bool isLive(const Behaviour& b) { return b.isActiveAndEnabled(); }
}  // namespace physics2d

using namespace physics2d;

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

std::pair<const Collider2D*, const Collider2D*> pairKey(const Collider2D* a, const Collider2D* b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

// The body's motion over the step just taken, back from where it ended at the velocity the step
// moved it with.
b2Sweep sweepOver(const b2Body& body, float dt) {
    b2Sweep sw;
    sw.localCenter = body.GetLocalCenter();
    sw.c = body.GetWorldCenter();
    sw.a = body.GetAngle();
    sw.c0 = sw.c - dt * body.GetLinearVelocity();
    sw.a0 = sw.a - dt * body.GetAngularVelocity();
    sw.alpha0 = 0;
    return sw;
}

b2Sweep standingAt(b2Vec2 position, float angle) {
    b2Sweep sw;
    sw.localCenter.SetZero();
    sw.c = sw.c0 = position;
    sw.a = sw.a0 = angle;
    sw.alpha0 = 0;
    return sw;
}
}  // namespace

void Physics2D::keepOwnFrameShape(const b2Fixture& f, OwnFrameShape shape) { ownFrameShapes_.insert_or_assign(&f, std::move(shape)); }
void Physics2D::forgetOwnFrameShape(const b2Fixture& f) { ownFrameShapes_.erase(&f); }

// When within the step just taken the two fixtures began to touch, as a share of the step.
float Physics2D::meetingShare(const b2Contact& c, float dt) const {
    const b2Fixture* fa = c.GetFixtureA();
    const b2Fixture* fb = c.GetFixtureB();
    b2TOIInput in;
    // Ground on a shared body is met as it would be on a body of its own, standing at its pose.
    auto side = [&](const b2Fixture* f, int child, b2DistanceProxy& proxy, b2Sweep& sweep) {
        auto own = ownFrameShapes_.find(f);
        if (own == ownFrameShapes_.end()) {
            proxy.Set(f->GetShape(), child);
            sweep = sweepOver(*f->GetBody(), dt);
            return;
        }
        std::visit([&](const b2Shape& shape) { proxy.Set(&shape, child); }, own->second.shape);
        sweep = standingAt(own->second.position, own->second.angle);
    };
    side(fa, c.GetChildIndexA(), in.proxyA, in.sweepA);
    side(fb, c.GetChildIndexB(), in.proxyB, in.sweepB);
    // The search stops 3 slops short of the skins' reach; the overlap test that began the
    // contact counts the whole reach as touching, so the meeting is timed there too.
    in.proxyA.m_radius += 1.5f * b2_linearSlop;
    in.proxyB.m_radius += 1.5f * b2_linearSlop;
    in.tMax = 1;
    b2TOIOutput out;
    b2TimeOfImpact(&out, &in);
    switch (out.state) {
        case b2TOIOutput::e_touching: return std::clamp(out.t, 0.0f, 1.0f);
        case b2TOIOutput::e_overlapped: return 0;  // already touching where the step began
        default: return 1;  // only the overlap test's skin reaches: as good as the step's end
    }
}

namespace {
template <class T>
void swapRemove(std::vector<T*>& list, T& item) {
    int i = item.registryIndex;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[i] != &item) return;
    list[i] = list.back();
    list[i]->registryIndex = i;
    list.pop_back();
    item.registryIndex = -1;
}
}  // namespace

struct Physics2D::Listener : b2ContactListener, b2DestructionListener {
    explicit Listener(Physics2D& p) : physics(p) {}
    void BeginContact(b2Contact* c) override {
        physics.beginContact(c->GetFixtureA(), c->GetFixtureB(), physics.meetingStep_ > 0 ? physics.meetingShare(*c, physics.meetingStep_) : 0);
    }
    void EndContact(b2Contact* c) override {
        physics.endContact(c->GetFixtureA(), c->GetFixtureB(), physics.meetingStep_ > 0 ? 1 : 0);
    }
    void SayGoodbye(b2Joint* j) override { physics.jointGone(j); }
    void SayGoodbye(b2Fixture* f) override { physics.fixtureGone(f); }
    Physics2D& physics;
};

size_t Physics2D::PairHash::operator()(const std::pair<const Collider2D*, const Collider2D*>& p) const {
    auto a = reinterpret_cast<uintptr_t>(p.first), b = reinterpret_cast<uintptr_t>(p.second);
    return std::hash<uintptr_t>()(a * 31 + (b ^ (b >> 7)));
}

Physics2D::Physics2D(World& world)
    : world_(world), b2_(std::make_unique<b2World>(b2Vec2(0, 0))), listener_(std::make_unique<Listener>(*this)) {
    b2_->SetContactListener(listener_.get());
    b2_->SetDestructionListener(listener_.get());
    // Bodies never sleep: a sleeping body that the game teleports would miss the triggers it lands
    // in, and the game has only a handful of moving bodies.
    b2_->SetAllowSleeping(false);
    // The game sets velocities and never applies a force, so clearing forces after each step
    // would only walk every body there is.
    // A force API added later must clear its forces itself.
    b2_->SetAutoClearForces(false);
    world_.setPhysicsHook(this);
}

Physics2D& Physics2D::current() { return World::current().service<Physics2D>(); }
Physics2D& Physics2D::of(World& world) { return world.service<Physics2D>(); }

Physics2D::~Physics2D() {
    // Components may outlive the physics (the world tears its objects down after its services):
    // cut them loose so their destructors touch nothing that is gone.
    for (auto* c : colliders_) {
        c->physics_ = nullptr;
        c->slot_ = nullptr;
        c->fixtures_.clear();
        c->registryIndex = -1;
    }
    for (auto* rb : rigidbodies_) {
        rb->physics_ = nullptr;
        rb->slot_.body = nullptr;
        rb->slot_.colliders.clear();
        rb->registryIndex = -1;
    }
    for (auto* j : joints_) {
        j->physics_ = nullptr;
        j->forgetJoint();
        j->registryIndex = -1;
    }
    b2_->SetContactListener(nullptr);
    b2_->SetDestructionListener(nullptr);
    if (world_.physicsHook() == this) world_.setPhysicsHook(nullptr);
}

int Physics2D::bodyCount() const { return b2_->GetBodyCount(); }

// --- registry -------------------------------------------------------------------------------

void Physics2D::registerCollider(Collider2D& c) {
    c.registryIndex = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
}

void Physics2D::unregisterCollider(Collider2D& c) {
    swapRemove(colliders_, c);
    auto it = std::find(dirtyColliders_.begin(), dirtyColliders_.end(), &c);
    if (it != dirtyColliders_.end()) dirtyColliders_.erase(it);
    c.dirty = false;
}

void Physics2D::markDirty(Collider2D& c) {
    // One not registered yet has never been built; it queues itself when it comes to life.
    if (c.dirty || c.registryIndex < 0) return;
    c.dirty = true;
    dirtyColliders_.push_back(&c);
}

void Physics2D::registerRigidbody(Rigidbody2D& rb) {
    rb.registryIndex = static_cast<int>(rigidbodies_.size());
    rigidbodies_.push_back(&rb);
    // A second Rigidbody2D on one object is not a second body: the first one stays in charge.
    rigidbodyOf_.emplace(rb.slot_.object, &rb);
}

void Physics2D::unregisterRigidbody(Rigidbody2D& rb) {
    swapRemove(rigidbodies_, rb);
    auto it = rigidbodyOf_.find(rb.slot_.object);
    if (it != rigidbodyOf_.end() && it->second == &rb) rigidbodyOf_.erase(it);
}

Rigidbody2D* Physics2D::nearestRigidbody(GameObject& object) const {
    // A map lookup per ancestor: far cheaper than asking every component of each one its type.
    if (rigidbodyOf_.empty()) return nullptr;
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        auto it = rigidbodyOf_.find(&t->gameObject());
        if (it != rigidbodyOf_.end() && it->second->alive()) return it->second;
    }
    return nullptr;
}

void Physics2D::registerJoint(SpringJoint2D& j) {
    j.registryIndex = static_cast<int>(joints_.size());
    joints_.push_back(&j);
}

void Physics2D::unregisterJoint(SpringJoint2D& j) {
    swapRemove(joints_, j);
    auto it = std::find(dirtyJoints_.begin(), dirtyJoints_.end(), &j);
    if (it != dirtyJoints_.end()) dirtyJoints_.erase(it);
    j.dirty = false;
}

void Physics2D::markDirty(SpringJoint2D& j) {
    if (j.dirty || j.registryIndex < 0) return;
    j.dirty = true;
    dirtyJoints_.push_back(&j);
}

void Physics2D::addSlot(BodySlot& slot) {
    slot.index = static_cast<int>(slots_.size());
    slots_.push_back(&slot);
    // One hook per transform, shared by the object's slots (a ground slot and a new rigid body
    // can both stand on it while the colliders move over).
    slot.object->transform().setChangeHook([this](Transform& t) { objectMoved(t.gameObject()); });
}

void Physics2D::queueMoved(BodySlot& slot) {
    if (slot.moved || slot.index < 0) return;
    slot.moved = true;
    movedSlots_.push_back(&slot);
}

void Physics2D::objectMoved(GameObject& o) {
    auto rb = rigidbodyOf_.find(&o);
    if (rb != rigidbodyOf_.end()) queueMoved(rb->second->slot_);
    auto it = ground_.find(&o);
    if (it != ground_.end()) queueMoved(*it->second);
}

void Physics2D::removeSlot(BodySlot& slot) {
    int i = slot.index;
    if (i < 0 || i >= static_cast<int>(slots_.size()) || slots_[i] != &slot) return;
    slots_[i] = slots_.back();
    slots_[i]->index = i;
    slots_.pop_back();
    slot.index = -1;
    if (slot.moved) {
        movedSlots_.erase(std::find(movedSlots_.begin(), movedSlots_.end(), &slot));
        slot.moved = false;
    }
    bool otherSlot = false;
    if (slot.rigidbody) {
        otherSlot = ground_.count(slot.object) > 0;
    } else {
        auto rb = rigidbodyOf_.find(slot.object);
        otherSlot = rb != rigidbodyOf_.end() && rb->second->slot_.index >= 0;
    }
    if (!otherSlot) slot.object->transform().setChangeHook(nullptr);
}

void Physics2D::watchChild(Collider2D& c) { childColliders_.push_back(&c); }

void Physics2D::unwatchChild(Collider2D& c) {
    auto it = std::find(childColliders_.begin(), childColliders_.end(), &c);
    if (it != childColliders_.end()) childColliders_.erase(it);
}

namespace {
// The side of the squares whose ground shares a body: a body's fixture list stays short (Box2D
// walks it to take one fixture off) while the bodies stay few.
constexpr float kGroundSquareSide = 64;

uint64_t squareOf(Vector2 p) {
    auto cell = [](float v) {
        float c = std::floor(v / kGroundSquareSide);
        return static_cast<uint32_t>(static_cast<int32_t>(std::isfinite(c) ? std::clamp(c, -1e9f, 1e9f) : 0.0f));
    };
    return (static_cast<uint64_t>(cell(p.x)) << 32) | cell(p.y);
}
}  // namespace

b2Body* Physics2D::sharedGround(uint64_t square) {
    GroundSquare& g = groundSquares_[square];
    if (!g.body) {
        b2BodyDef def;
        def.type = b2_staticBody;
        g.body = b2_->CreateBody(&def);
    }
    ++g.slots;
    return g.body;
}

void Physics2D::releaseSharedGround(uint64_t square) {
    auto it = groundSquares_.find(square);
    if (it == groundSquares_.end() || --it->second.slots > 0) return;
    b2_->DestroyBody(it->second.body);
    groundSquares_.erase(it);
}

BodySlot& Physics2D::groundSlot(GameObject& object) {
    auto& entry = ground_[&object];
    if (!entry) {
        entry = std::make_unique<BodySlot>();
        entry->object = &object;
        readPose(object.transform(), entry->position, entry->rotation, entry->scale);
        entry->sharedGround = true;
        entry->groundSquare = squareOf(entry->position);
        entry->body = sharedGround(entry->groundSquare);
        addSlot(*entry);
    }
    return *entry;
}

// The game moved a ground object: from now on it has a body of its own that moves with it, as a
// moving static body keeps its contacts where re-placed fixtures would end and begin them.
void Physics2D::leaveSharedGround(BodySlot& slot) {
    leavingSharedGround_ = true;
    for (auto* c : slot.colliders) {
        c->destroyFixtures();
        markDirty(*c);
    }
    leavingSharedGround_ = false;
    releaseSharedGround(slot.groundSquare);
    slot.sharedGround = false;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(slot.position.x, slot.position.y);
    def.angle = slot.rotation * kDeg2Rad;
    slot.body = b2_->CreateBody(&def);
}

void Physics2D::releaseGroundSlot(BodySlot& slot) {
    if (slot.rigidbody || !slot.colliders.empty()) return;
    auto it = ground_.find(slot.object);
    if (it == ground_.end() || it->second.get() != &slot) return;
    removeSlot(slot);
    if (slot.sharedGround)
        releaseSharedGround(slot.groundSquare);
    else if (slot.body)
        b2_->DestroyBody(slot.body);
    ground_.erase(it);
}

b2Body* Physics2D::worldAnchor() {
    if (!worldAnchor_) {
        b2BodyDef def;
        def.type = b2_staticBody;
        worldAnchor_ = b2_->CreateBody(&def);
    }
    return worldAnchor_;
}

void Physics2D::detachColliders(BodySlot& slot) {
    auto colliders = slot.colliders;
    for (auto* c : colliders) {
        c->destroyFixtures();
        c->detachFromSlot();
        markDirty(*c);
    }
}

// --- sync -----------------------------------------------------------------------------------

void Physics2D::syncSlot(BodySlot& slot) {
    Vector2 pos, scale;
    float rot;
    readPose(slot.object->transform(), pos, rot, scale);
    if (!(pos.x == slot.position.x && pos.y == slot.position.y && rot == slot.rotation)) {
        slot.position = pos;
        slot.rotation = rot;
        if (slot.sharedGround)
            leaveSharedGround(slot);
        else if (slot.body)
            slot.body->SetTransform(b2Vec2(pos.x, pos.y), rot * kDeg2Rad);
    }
    bool rehome = !slot.rigidbody && nearestRigidbody(*slot.object);  // moved under a body
    if (rehome || !(scale.x == slot.scale.x && scale.y == slot.scale.y)) {
        slot.scale = scale;
        for (auto* c : slot.colliders) markDirty(*c);
    }
}

void Physics2D::syncSlotNow(BodySlot& slot) {
    if (!slot.moved) return;
    movedSlots_.erase(std::find(movedSlots_.begin(), movedSlots_.end(), &slot));
    slot.moved = false;
    syncSlot(slot);
}

void Physics2D::syncTransforms() {
    while (!movedSlots_.empty()) {
        auto moved = std::move(movedSlots_);
        movedSlots_.clear();
        for (auto* s : moved) s->moved = false;
        for (auto* s : moved) syncSlot(*s);
    }
    for (auto* c : childColliders_) {
        if (c->dirty || !c->slot_) continue;
        if (!c->transform().isChildOf(c->slot_->object->transform())) {  // taken out from under it
            markDirty(*c);
            continue;
        }
        Vector2 rp, rs;
        float rr;
        relativePose(c->transform(), *c->slot_, rp, rr, rs);
        if (!(rp.x == c->relPosition.x && rp.y == c->relPosition.y && rr == c->relRotation &&
              rs.x == c->relScale.x && rs.y == c->relScale.y))
            markDirty(*c);
    }
    // Rebuilding may create ground slots and queue more colliders (a new body takes its
    // descendants' colliders), so drain until nothing is pending.
    while (!dirtyColliders_.empty()) {
        auto batch = std::move(dirtyColliders_);
        dirtyColliders_.clear();
        for (auto* c : batch) c->dirty = false;
        for (auto* c : batch) {
            if (c->registryIndex < 0) continue;
            c->rebuild();
        }
    }
    for (auto* rb : rigidbodies_) {
        if (rb->slot_.massDirty) rb->applyMass();
    }
    for (auto* j : joints_) j->followConnectedObject();
    while (!dirtyJoints_.empty()) {
        auto batch = std::move(dirtyJoints_);
        dirtyJoints_.clear();
        for (auto* j : batch) j->dirty = false;
        for (auto* j : batch) {
            if (j->registryIndex < 0) continue;
            j->rebuild();
        }
    }
}

void Physics2D::writeBack() {
    for (auto* rb : rigidbodies_) {
        BodySlot& slot = rb->slot_;
        b2Body* body = slot.body;
        if (!body || body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
        b2Vec2 p = body->GetPosition();
        float deg = body->GetAngle() * kRad2Deg;
        Transform& t = slot.object->transform();
        Vector3 old = t.position();
        if (old.x != p.x || old.y != p.y) t.setPosition(Vector3(p.x, p.y, old.z));
        if (!body->IsFixedRotation() || body->GetAngularVelocity() != 0) {
            if (std::fabs(deltaAngle(t.rotation(), deg)) > 1e-6f) t.setRotation(deg);
        }
        // What the transform reports now is what the next poll compares against, so the
        // round trip through the hierarchy never reads as a move by the game.
        Vector2 scale;
        readPose(t, slot.position, slot.rotation, scale);
    }
}

// --- step and contacts ----------------------------------------------------------------------

void Physics2D::step(float dt) {
    if (!(dt > 0)) return;
    syncTransforms();
    // Box2D tests contacts at the start of its step, so what this step's motion made touch would
    // be told only after the next one. A step of no time tests them where the bodies ended, and
    // each new contact is timed to the moment within the step the pair met.
    b2_->Step(dt, kVelocityIterations, kPositionIterations);
    meetingStep_ = dt;
    b2_->Step(0, kVelocityIterations, kPositionIterations);
    meetingStep_ = 0;
    partCarried();
    ++stepCount_;
    writeBack();
    deliver();
}

void Physics2D::beginContact(b2Fixture* fa, b2Fixture* fb, float share) {
    Collider2D* a = colliderOf(fa);
    Collider2D* b = colliderOf(fb);
    if (!a || !b || a == b) return;
    auto key = pairKey(a, b);
    if (touching_[key]++ > 0) return;
    if (carried_.erase(key) > 0) return;  // they never parted
    queueEvent(a, b, fa->IsSensor() || fb->IsSensor() ? ContactKind::TriggerEnter : ContactKind::CollisionEnter, share);
}

void Physics2D::partCarried() {
    if (carried_.empty()) return;
    auto carried = std::move(carried_);
    carried_.clear();
    // A side destroyed meanwhile hears nothing and tells nothing.
    for (auto& [key, c] : carried)
        if (Collider2D* a = c.a.get(); a && c.b) queueEvent(a, c.b.get(), c.exit, 1);
}

void Physics2D::queueEvent(Collider2D* a, Collider2D* b, ContactKind kind, float share) {
    // The collider made first hears first, whatever order Box2D found the pair in.
    if (b->serial() < a->serial()) std::swap(a, b);
    ContactEvent e;
    e.a = a;
    e.b = b;
    e.bodyA = a->slot() ? a->slot()->object : nullptr;
    e.bodyB = b->slot() ? b->slot()->object : nullptr;
    e.kind = kind;
    e.share = share;
    events_.push_back(std::move(e));
}

void Physics2D::endContact(b2Fixture* fa, b2Fixture* fb, float share) {
    Collider2D* a = colliderOf(fa);
    Collider2D* b = colliderOf(fb);
    if (!a || !b || a == b) return;
    auto key = pairKey(a, b);
    auto it = touching_.find(key);
    if (it == touching_.end()) return;
    if (--it->second > 0) return;
    touching_.erase(it);
    const ContactKind exit = fa->IsSensor() || fb->IsSensor() ? ContactKind::TriggerExit : ContactKind::CollisionExit;
    if (leavingSharedGround_) {
        carried_[key] = Carried{a, b, exit};
        return;
    }
    queueEvent(a, b, exit, share);
}

void Physics2D::fixtureGone(b2Fixture* f) {
    ownFrameShapes_.erase(f);
    if (Collider2D* c = colliderOf(f)) c->forgetFixture(f);
}

void Physics2D::jointGone(b2Joint* j) {
    if (auto* sj = reinterpret_cast<SpringJoint2D*>(j->GetUserData().pointer)) sj->forgetJoint();
}

void Physics2D::deliver() {
    if (events_.empty() || delivering_) return;
    delivering_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{delivering_};
    auto events = std::move(events_);
    events_.clear();
    Time::State& clock = Time::state();
    struct Share {
        float& share;
        ~Share() { share = 1; }
    } restore{clock.stepShare};
    for (auto& e : events) {
        clock.stepShare = e.share;
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        if (!a || !b) continue;
        bool enter = e.kind == ContactKind::TriggerEnter || e.kind == ContactKind::CollisionEnter;
        // A collider switched off by an earlier hook of this batch reports no enter any more;
        // an exit is told even about a disabled collider, that being what ended the contact.
        if (enter && (!isLive(*a) || !isLive(*b))) continue;
        deliverTo(*a, e.bodyA.get(), *b, e.kind);
        a = e.a.get();
        b = e.b.get();
        if (!a || !b) continue;
        deliverTo(*b, e.bodyB.get(), *a, e.kind);
    }
}

void Physics2D::deliverTo(Collider2D& self, GameObject* bodyObject, Collider2D& other, ContactKind kind) {
    auto hookName = [](ContactKind k) {
        switch (k) {
            case ContactKind::TriggerEnter: return "onTriggerEnter";
            case ContactKind::CollisionEnter: return "onCollisionEnter";
            case ContactKind::TriggerExit: return "onTriggerExit";
            case ContactKind::CollisionExit: return "onCollisionExit";
        }
        return "contact hook";
    };
    Ref<Collider2D> selfRef(&self), otherRef(&other);
    // The receivers are fixed before the first call, so a hook that adds or removes components
    // or reparents objects cannot make the walk skip or repeat one.
    std::vector<Ref<Behaviour>> receivers;
    if (!bodyObject) bodyObject = &self.gameObject();
    for (Transform* t = &self.transform(); t; t = t->parent()) {
        for (Behaviour* b : t->gameObject().getComponents<Behaviour>()) receivers.emplace_back(b);
        if (&t->gameObject() == bodyObject) break;
    }
    for (auto& r : receivers) {
        Behaviour* b = r.get();
        Collider2D* o = otherRef.get();
        if (!o || !selfRef) return;
        if (!b || !isLive(*b)) continue;
        // A failing hook is that behaviour's fault: the rest of the batch, and every later
        // contact, is still told.
        try {
            switch (kind) {
                case ContactKind::TriggerEnter: b->onTriggerEnter(*o); break;
                case ContactKind::CollisionEnter: b->onCollisionEnter(*o); break;
                case ContactKind::TriggerExit: b->onTriggerExit(*o); break;
                case ContactKind::CollisionExit: b->onCollisionExit(*o); break;
            }
        } catch (const std::exception& e) {
            log::error("'" + b->gameObject().name() + "' " + hookName(kind) + " failed: " + e.what());
        } catch (...) {
            log::error("'" + b->gameObject().name() + "' " + hookName(kind) + " failed");
        }
    }
}

// --- queries --------------------------------------------------------------------------------

std::vector<Collider2D*> Physics2D::overlapCircleAll(Vector2 center, float radius, uint16_t maskBits) {
    std::vector<Collider2D*> found;
    if (!(radius >= 0) || !std::isfinite(center.x) || !std::isfinite(center.y)) {
        log::warning("Physics2D.overlapCircleAll: bad circle (" + std::to_string(center.x) + ", " +
                     std::to_string(center.y) + ") radius " + std::to_string(radius));
        return found;
    }
    syncTransforms();
    b2CircleShape circle;
    circle.m_p.Set(center.x, center.y);
    circle.m_radius = radius;
    b2Transform identity;
    identity.SetIdentity();

    struct Query : b2QueryCallback {
        bool ReportFixture(b2Fixture* f) override {
            if ((f->GetFilterData().categoryBits & mask) == 0) return true;
            Collider2D* c = colliderOf(f);
            if (!c) return true;
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
                if (b2TestOverlap(&circle, 0, f->GetShape(), i, *identity, f->GetBody()->GetTransform())) {
                    if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
                    break;
                }
            }
            return true;
        }
        b2CircleShape circle;
        const b2Transform* identity = nullptr;
        std::vector<Collider2D*>* out = nullptr;
        uint16_t mask = 0xFFFF;
    } query;
    query.circle = circle;
    query.identity = &identity;
    query.out = &found;
    query.mask = maskBits;
    b2AABB box;
    box.lowerBound.Set(center.x - radius, center.y - radius);
    box.upperBound.Set(center.x + radius, center.y + radius);
    b2_->QueryAABB(&query, box);
    std::sort(found.begin(), found.end(),
              [](const Collider2D* x, const Collider2D* y) { return x->serial() < y->serial(); });
    return found;
}

}  // namespace engine
