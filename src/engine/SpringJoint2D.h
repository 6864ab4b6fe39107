// A spring between this object's Rigidbody2D and `connectedBody` (or a fixed point in the world
// when there is none, or the point where `connectedObject` stands), as a Box2D distance joint. With a frequency above 0 it is soft: it pulls
// both ways towards `distance` with that frequency and damping ratio; at 0 it is a rigid rod.
// With autoConfigureDistance on, `distance` is taken from the bodies' positions each time the
// joint is built. Changes take effect at the next step (or query).
#pragma once
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class b2Joint;

namespace engine {

class GameObject;
class Physics2D;
class Rigidbody2D;

class SpringJoint2D : public Behaviour {
public:
    SpringJoint2D();
    ~SpringJoint2D() override;

    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(Rigidbody2D* body);
    // Ties the spring to an object: to its Rigidbody2D when it has one, else to the point where it
    // stands, followed when it moves. Ground without a body of its own shares one with its
    // neighbours, so the spring never ties to that body (it would stop the car meeting them all).
    // An inactive object holds nothing; a destroyed one unties the spring.
    GameObject* connectedObject() const { return connectedObject_.get(); }
    void setConnectedObject(GameObject* object);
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
    // Queues a rebuild when the connected object moved, changed its activity or is gone.
    void followConnectedObject();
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
    Ref<GameObject> connectedObject_;
    bool hadConnectedObject_ = false;
    // The connected object as the joint was last built for it.
    bool objectWasActive_ = false;
    Vector2 objectWasAt_;
    float distance_ = 1.0f;
    bool autoConfigureDistance_ = true;
    float frequency_ = 1.0f;
    float dampingRatio_ = 0.0f;
    Vector2 anchor_;
    Vector2 connectedAnchor_;
    bool enableCollision_ = false;
};

}  // namespace engine
