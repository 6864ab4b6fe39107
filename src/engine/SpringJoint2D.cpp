/*
 * Keeps one Box2D distance joint in step with the component's settings. Setters and the enable and
 * disable callbacks don't touch the joint themselves: they store values and mark the component
 * dirty with Physics2D, and rebuild() later destroys the old joint and makes a new one from the
 * current fields. followConnectedObject() queues the same rebuild when a connected object without
 * a body moves, switches activity or disappears. The far end is a connected body, a connected
 * object's position or a fixed world point, and flags beside the references tell "never connected"
 * from "connected to something now gone".
 */
#include "engine/SpringJoint2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace engine {

namespace {
// Far beyond any distance in the game, yet finite: Box2D multiplies the gap to the upper limit
// by the inverse step, and an infinite bias turns into NaN when neither body can move.
constexpr float kSpringMaxLength = 1.0e4f;
}

SpringJoint2D::SpringJoint2D() = default;

SpringJoint2D::~SpringJoint2D() { teardown(); }

// Returns null until the component is attached and alive, so values set before then are only
// stored; onCreate() calls changed() again to queue the first build.
Physics2D* SpringJoint2D::physics() {
    if (!physics_ && attached() && alive()) {
        physics_ = &gameObject().world().service<Physics2D>();
        physics_->registerJoint(*this);
    }
    return physics_;
}

// Runs from both onDestroy() and the destructor; the second call finds physics_ null and does
// nothing. The joint goes first because destroyJoint() needs physics_.
void SpringJoint2D::teardown() {
    if (!physics_) return;
    destroyJoint();
    physics_->unregisterJoint(*this);
    physics_ = nullptr;
}

void SpringJoint2D::changed() {
    if (Physics2D* p = physics()) p->markDirty(*this);
}

void SpringJoint2D::setConnectedBody(Rigidbody2D* body) {
    connectedBody_ = body;
    hadConnectedBody_ = body != nullptr;
    connectedObject_ = nullptr;
    hadConnectedObject_ = false;
    changed();
}

void SpringJoint2D::setConnectedObject(GameObject* object) {
    if (object) {
        // The body is looked for only at this call. A null object ends up clearing both
        // connections, which ties the spring to the world at connectedAnchor_.
        if (Rigidbody2D* own = object->getComponent<Rigidbody2D>()) {
            setConnectedBody(own);
            return;
        }
    }
    connectedBody_ = nullptr;
    hadConnectedBody_ = false;
    connectedObject_ = object;
    hadConnectedObject_ = object != nullptr;
    changed();
}

void SpringJoint2D::followConnectedObject() {
    if (!hadConnectedObject_ || dirty) return;
    GameObject* o = connectedObject_.get();
    if (!o) {
        // Once the rebuild has removed the joint this is false, so a vanished object queues no
        // further rebuilds.
        if (joint_) changed();
        return;
    }
    if (!isActiveAndEnabled()) return;
    Vector3 at = o->transform().position();
    // Compared with what rebuild() last recorded. Z is ignored, and any change in x or y, however
    // small, counts.
    if (o->activeInHierarchy() != objectWasActive_ || at.x != objectWasAt_.x || at.y != objectWasAt_.y) changed();
}

void SpringJoint2D::setDistance(float distance) {
    // NaN compares false with 0, so the finite test is what stops it.
    if (!std::isfinite(distance) || distance < 0) {
        log::warning("SpringJoint2D on '" + gameObject().name() + "': distance " + std::to_string(distance) +
                     " is not a finite number of 0 or more; kept " + std::to_string(distance_));
        return;
    }
    distance_ = distance;
    changed();
}

void SpringJoint2D::setAutoConfigureDistance(bool on) {
    autoConfigureDistance_ = on;
    changed();
}

void SpringJoint2D::setFrequency(float hz) {
    if (!std::isfinite(hz) || hz < 0) {
        log::warning("SpringJoint2D on '" + gameObject().name() + "': frequency " + std::to_string(hz) +
                     " is not a finite number of 0 or more; kept " + std::to_string(frequency_));
        return;
    }
    frequency_ = hz;
    changed();
}

void SpringJoint2D::setDampingRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio < 0) {
        log::warning("SpringJoint2D on '" + gameObject().name() + "': damping ratio " + std::to_string(ratio) +
                     " is not a finite number of 0 or more; kept " + std::to_string(dampingRatio_));
        return;
    }
    dampingRatio_ = ratio;
    changed();
}

void SpringJoint2D::setAnchor(Vector2 a) {
    anchor_ = a;
    changed();
}

void SpringJoint2D::setConnectedAnchor(Vector2 a) {
    connectedAnchor_ = a;
    changed();
}

void SpringJoint2D::setEnableCollision(bool on) {
    enableCollision_ = on;
    changed();
}

float SpringJoint2D::currentLength() const {
    if (!joint_) return 0;
    return static_cast<b2DistanceJoint*>(joint_)->GetCurrentLength();
}

void SpringJoint2D::onCreate() { changed(); }
void SpringJoint2D::onEnable() { changed(); }
void SpringJoint2D::onDisable() { changed(); }
void SpringJoint2D::onDestroy() { teardown(); }

void SpringJoint2D::destroyJoint() {
    if (!joint_ || !physics_) return;
    b2Joint* j = joint_;
    joint_ = nullptr;
    physics_->b2world().DestroyJoint(j);
}

void SpringJoint2D::rebuild() {
    if (!physics_) return;
    // The old joint goes before any of the early returns below, so each of them leaves the
    // component without a spring.
    destroyJoint();
    if (!isActiveAndEnabled()) return;
    Rigidbody2D* own = gameObject().getComponent<Rigidbody2D>();
    if (!own || !own->ensureBody()) {
        log::warning("SpringJoint2D on '" + gameObject().name() + "' needs a Rigidbody2D on its object; no spring");
        return;
    }
    b2Body* a = own->body();
    b2Body* b = nullptr;
    Vector2 connectedPoint = connectedAnchor_;
    if (Rigidbody2D* other = connectedBody_.get()) {
        b = other->ensureBody();
        if (b == a) {
            log::warning("SpringJoint2D on '" + gameObject().name() + "' is connected to its own body; no spring");
            return;
        }
    } else if (hadConnectedBody_) {
        return;  // the body it was tied to is gone: untied, not tied to the world instead
    } else if (hadConnectedObject_) {
        GameObject* o = connectedObject_.get();
        if (!o) return;  // gone: untied
        Vector3 at = o->transform().position();
        objectWasAt_ = Vector2(at.x, at.y);
        // Recorded before the return below, so followConnectedObject() notices when the object
        // becomes active again.
        objectWasActive_ = o->activeInHierarchy();
        if (!objectWasActive_) return;
        // The world anchor stands at the origin unturned, so the point is exactly where it stands.
        b = physics_->worldAnchor();
        connectedPoint = objectWasAt_;
    } else {
        b = physics_->worldAnchor();
    }
    if (!b) return;
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA.Set(anchor_.x, anchor_.y);
    def.localAnchorB.Set(connectedPoint.x, connectedPoint.y);
    def.collideConnected = enableCollision_;
    if (autoConfigureDistance_) {
        // Both anchors are taken to world space: at (0, 0) and (3, 4) they give a distance of 5,
        // replacing any value from setDistance().
        b2Vec2 d = b->GetWorldPoint(def.localAnchorB) - a->GetWorldPoint(def.localAnchorA);
        distance_ = d.Length();
    }
    def.length = distance_;
    // Never b2DistanceJointDef::Initialize: it pins min = max = length, a rigid rod. A spring
    // acts across the whole range and only a zero frequency asks for the rod.
    if (frequency_ > 0) {
        // Stiffness depends on the bodies' masses at this moment: 1 Hz with a mass of 2 against a
        // static body gives about 2 * (2 * pi)^2 = 79. A later mass change has no effect on it
        // until the next rebuild.
        b2LinearStiffness(def.stiffness, def.damping, frequency_, dampingRatio_, a, b);
        def.minLength = 0;
        def.maxLength = kSpringMaxLength;
    } else {
        def.stiffness = 0;
        def.damping = 0;
        def.minLength = distance_;
        def.maxLength = distance_;
    }
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    joint_ = physics_->b2world().CreateJoint(&def);
}

}  // namespace engine
