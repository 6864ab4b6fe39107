// A rigid body: the colliders of its object and of descendants without a nearer body move with
// it. No gravity and no drag: a velocity set by the game stays until something changes it.
// Kinematic bodies meet only dynamic ones (a Box2D rule: no contact with static or kinematic
// colliders, triggers included), so a body that must feel static triggers stays dynamic.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Physics2D.h"

namespace engine {

enum class BodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Behaviour {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    BodyType2D bodyType() const { return type_; }
    void setBodyType(BodyType2D type);
    bool isKinematic() const { return type_ == BodyType2D::Kinematic; }
    // true: kinematic; false: dynamic.
    void setKinematic(bool kinematic);

    Vector2 velocity() const;
    void setVelocity(Vector2 v);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    bool fixedRotation() const { return fixedRotation_; }
    void setFixedRotation(bool fixed);
    // 0 (the default): from the colliders' areas and densities.
    float mass() const;
    void setMass(float mass);
    // Continuous collision against other moving bodies too (static walls always are).
    bool isBullet() const { return bullet_; }
    void setBullet(bool bullet);

    // The body's pose (after any move of the transform by the game).
    Vector2 position() const;
    float rotation() const;  // degrees

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // --- used by Physics2D and the colliders ---
    BodySlot& slot() { return slot_; }
    b2Body* body() const { return slot_.body; }
    b2Body* ensureBody();
    void applyMass();
    int registryIndex = -1;

private:
    friend class Physics2D;
    void destroyBody();
    void syncIfMoved() const;

    Physics2D* physics();  // registers on first use, once the component is on an object
    void teardown();

    Physics2D* physics_ = nullptr;
    BodySlot slot_;
    BodyType2D type_ = BodyType2D::Dynamic;
    Vector2 velocity_;
    float angularVelocity_ = 0;
    float mass_ = 0;
    bool fixedRotation_ = false;
    bool bullet_ = false;
};

}  // namespace engine
