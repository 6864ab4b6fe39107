/*
 * Keeps a Box2D body in step with what the game sets on the component. Velocities, the rotation
 * lock and the bullet flag are stored here and passed to the body if there is one; set earlier,
 * they go into its definition. The velocity getters prefer the live body, because contacts change
 * it during a step. ensureBody registers with the physics service and makes the body on demand,
 * and teardown undoes both in reverse. Angles are degrees here and radians in Box2D.
 */
#include "engine/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"

namespace engine {

namespace {
b2BodyType toB2(BodyType2D t) {
    switch (t) {
        case BodyType2D::Kinematic: return b2_kinematicBody;
        case BodyType2D::Static: return b2_staticBody;
        case BodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}
}  // namespace

Rigidbody2D::Rigidbody2D() { slot_.rigidbody = this; }

Rigidbody2D::~Rigidbody2D() { teardown(); }

// Gives null while the component is on no object or is no longer alive, so a late call cannot
// register a dead one. The slot learns its object here, before registration.
Physics2D* Rigidbody2D::physics() {
    if (!physics_ && attached() && alive()) {
        physics_ = &gameObject().world().service<Physics2D>();
        slot_.object = &gameObject();
        physics_->registerRigidbody(*this);
    }
    return physics_;
}

// Runs from both onDestroy and the destructor; clearing physics_ makes the second call do nothing.
// The body goes first because destroyBody needs physics_.
void Rigidbody2D::teardown() {
    if (!physics_) return;
    destroyBody();
    physics_->unregisterRigidbody(*this);
    physics_ = nullptr;
}

// Returns the existing body, or null when there is no physics to make one in, so callers must
// check the result.
b2Body* Rigidbody2D::ensureBody() {
    if (slot_.body) return slot_.body;
    Physics2D* p = physics();
    if (!p) return nullptr;
    slot_.object = &gameObject();
    physics2d::readPose(transform(), slot_.position, slot_.rotation, slot_.scale);
    b2BodyDef def;
    def.type = toB2(type_);
    def.position.Set(slot_.position.x, slot_.position.y);
    def.angle = slot_.rotation * kDeg2Rad;
    def.linearVelocity.Set(velocity_.x, velocity_.y);
    def.angularVelocity = angularVelocity_ * kDeg2Rad;
    def.fixedRotation = fixedRotation_;
    def.bullet = bullet_;
    def.gravityScale = 0;
    def.linearDamping = 0;
    def.angularDamping = 0;
    // A body made while the component is inactive starts disabled; onEnable switches it on later.
    def.enabled = isActiveAndEnabled();
    // The body carries this component's address, so it must not outlive the component; the
    // destructor's teardown sees to that.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    slot_.body = p->b2world().CreateBody(&def);
    p->addSlot(slot_);
    // Colliders of this object and of descendants without a nearer body move onto this one.
    for (Collider2D* c : gameObject().getComponentsInChildren<Collider2D>(true)) p->markDirty(*c);
    return slot_.body;
}

void Rigidbody2D::destroyBody() {
    if (!slot_.body || !physics_) return;
    // Colliders leave first so they drop their own fixtures and go back to a ground body (or
    // a body further up) at the next sync, unless they are being destroyed too.
    physics_->detachColliders(slot_);
    physics_->removeSlot(slot_);
    // Box2D may report ended contacts from inside DestroyBody, so slot_.body is already null by
    // then and nobody reaches the dying body through the slot.
    b2Body* body = slot_.body;
    slot_.body = nullptr;
    physics_->b2world().DestroyBody(body);
}

void Rigidbody2D::onCreate() { ensureBody(); }

void Rigidbody2D::onEnable() {
    if (b2Body* b = ensureBody()) b->SetEnabled(true);
}

void Rigidbody2D::onDisable() {
    // The body is kept, only switched off, so its pose and velocity are still there when it is
    // enabled again.
    if (slot_.body) slot_.body->SetEnabled(false);
}

void Rigidbody2D::onDestroy() { teardown(); }

void Rigidbody2D::setBodyType(BodyType2D type) {
    if (type == type_) return;
    type_ = type;
    if (slot_.body) {
        slot_.body->SetType(toB2(type));
        // Box2D stops a body that turns static; the stored copies follow, so a body made later
        // does not start with the old speed.
        if (type == BodyType2D::Static) {
            velocity_ = {};
            angularVelocity_ = 0;
        }
        // SetType recomputes the mass from the fixtures, so a mass set by the game has to be
        // applied again.
        slot_.massDirty = true;
        applyMass();
    }
}

void Rigidbody2D::setKinematic(bool kinematic) {
    setBodyType(kinematic ? BodyType2D::Kinematic : BodyType2D::Dynamic);
}

Vector2 Rigidbody2D::velocity() const {
    if (!slot_.body) return velocity_;
    b2Vec2 v = slot_.body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vector2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        log::warning("Rigidbody2D on '" + gameObject().name() + "': velocity is not a finite number; kept as it was");
        return;
    }
    // Stored even when a body exists, since the stored value is what a newly made body starts
    // from.
    velocity_ = v;
    if (slot_.body) slot_.body->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
    if (!slot_.body) return angularVelocity_;
    return slot_.body->GetAngularVelocity() * kRad2Deg;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        log::warning("Rigidbody2D on '" + gameObject().name() + "': angular velocity is not a finite number; kept as it was");
        return;
    }
    // Box2D would still turn a fixed-rotation body by a velocity set on it.
    angularVelocity_ = fixedRotation_ ? 0 : degreesPerSecond;
    if (slot_.body) slot_.body->SetAngularVelocity(angularVelocity_ * kDeg2Rad);
}

void Rigidbody2D::setFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (fixed) angularVelocity_ = 0;
    if (slot_.body) slot_.body->SetFixedRotation(fixed);
}

float Rigidbody2D::mass() const {
    // Box2D reports 0 here for a body that is not dynamic, whatever mass_ holds.
    if (slot_.body) return slot_.body->GetMass();
    return mass_;
}

void Rigidbody2D::setMass(float mass) {
    // NaN fails the negated comparison as a negative number does; infinity passes it and needs the
    // second test.
    if (!(mass >= 0) || !std::isfinite(mass)) {
        log::warning("Rigidbody2D on '" + gameObject().name() + "': mass " + std::to_string(mass) + " is not a finite number of 0 or more; kept as it was");
        return;
    }
    mass_ = mass;
    slot_.massDirty = true;
    applyMass();
}

void Rigidbody2D::setBullet(bool bullet) {
    bullet_ = bullet;
    if (slot_.body) slot_.body->SetBullet(bullet);
}

void Rigidbody2D::syncIfMoved() const {
    // A move by the game reads back at once, not only after the next step.
    if (slot_.moved && physics_) physics_->syncSlotNow(const_cast<BodySlot&>(slot_));
}

Vector2 Rigidbody2D::position() const {
    syncIfMoved();
    // Without a body the pose last read into the slot stands in, or the origin when the slot has
    // never been given an object.
    if (!slot_.body) return slot_.object ? slot_.position : Vector2{};
    b2Vec2 p = slot_.body->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    syncIfMoved();
    if (!slot_.body) return slot_.rotation;
    return slot_.body->GetAngle() * kRad2Deg;
}

void Rigidbody2D::applyMass() {
    // Cleared even when the call stops at the next test; setBodyType marks the mass again when the
    // type changes.
    slot_.massDirty = false;
    b2Body* body = slot_.body;
    if (!body || body->GetType() != b2_dynamicBody) return;
    // Goes back to the mass of the shapes first, or the data read below would still hold the mass
    // set last time. With mass_ at 0 this result stays.
    body->ResetMassData();
    if (mass_ <= 0) return;
    // Scale the mass the shapes give (their centre and inertia keep their proportions); a body
    // of edges only has no area, so it gets the mass at its origin and no inertia.
    b2MassData md;
    body->GetMassData(&md);
    // Summed from the fixtures to learn whether any shape has mass, which decides if scaling by a
    // ratio is possible.
    float shapeMass = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData fm;
        f->GetMassData(&fm);
        shapeMass += fm.mass;
    }
    if (shapeMass > 0) {
        // Inertia grows in step with mass: shapes giving mass 2 and inertia 3, with mass_ 4, end
        // at inertia 3 * (4 / 2) = 6.
        md.I = md.I * (mass_ / md.mass);
    } else {
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = mass_;
    body->SetMassData(&md);
}

}  // namespace engine
