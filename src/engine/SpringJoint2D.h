// A spring between this object's Rigidbody2D and `connectedBody` (or a fixed point in the world
// when there is none), as a Box2D distance joint. With a frequency above 0 it is soft: it pulls
// both ways towards `distance` with that frequency and damping ratio; at 0 it is a rigid rod.
// With autoConfigureDistance on, `distance` is taken from the bodies' positions each time the
// joint is built. Changes take effect at the next step (or query).
#pragma once
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class b2Joint;

namespace engine {

class Physics2D;
class Rigidbody2D;

class SpringJoint2D : public Behaviour {
public:
    SpringJoint2D();
    ~SpringJoint2D() override;

    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(Rigidbody2D* body);
    float distance() const { return distance_; }
    void setDistance(float distance);
    bool autoConfigureDistance() const { return autoConfigureDistance_; }
    void setAutoConfigureDistance(bool on);
    float frequency() const { return frequency_; }  // Hz
    void setFrequency(float hz);
    float dampingRatio() const { return dampingRatio_; }
    void setDampingRatio(float ratio);
    // Anchor on this body, in its local space; the connected anchor is in the connected body's
    // local space (or in world space when there is no connected body).
    Vector2 anchor() const { return anchor_; }
    void setAnchor(Vector2 a);
    Vector2 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(Vector2 a);
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);

    // Whether a Box2D joint exists now; the current length between the anchors (0 without one).
    bool isActive() const { return joint_ != nullptr; }
    float currentLength() const;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // --- used by Physics2D ---
    void rebuild();
    void destroyJoint();
    void forgetJoint() { joint_ = nullptr; }
    bool dirty = false;
    int registryIndex = -1;

private:
    friend class Physics2D;
    void changed();

    Physics2D* physics();  // registers on first use, once the component is on an object
    void teardown();

    Physics2D* physics_ = nullptr;
    b2Joint* joint_ = nullptr;
    Ref<Rigidbody2D> connectedBody_;
    bool hadConnectedBody_ = false;
    float distance_ = 1.0f;
    bool autoConfigureDistance_ = true;
    float frequency_ = 1.0f;
    float dampingRatio_ = 0.0f;
    Vector2 anchor_;
    Vector2 connectedAnchor_;
    bool enableCollision_ = false;
};

}  // namespace engine
