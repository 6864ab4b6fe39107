// A collider: the shape of an object in the 2D physics, on the nearest Rigidbody2D of its object
// or its ancestors, or else on a static body of its own object. Its fixtures are built lazily
// (before the next step or query) from its fields and its object's world transform, scale
// included; changing a field or toggling `enabled` rebuilds this collider's fixtures only.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

class b2Body;
class b2Fixture;

namespace engine {

class Physics2D;
class Rigidbody2D;
struct BodySlot;

// Receives a collider's shapes, given in the collider's own local space (offset already added by
// the caller), and turns them into fixtures in its body's frame.
class ShapeSink {
public:
    virtual ~ShapeSink() = default;
    virtual void polygon(const std::vector<Vector2>& points) = 0;  // convex, up to 8 points
    virtual void edge(Vector2 a, Vector2 b) = 0;
    virtual void circle(Vector2 center, float radius) = 0;
};

class Collider2D : public Behaviour {
public:
    Collider2D();
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void setOffset(Vector2 offset);
    // Box2D filtering: two colliders meet when each one's category is in the other's mask.
    uint16_t categoryBits() const { return categoryBits_; }
    void setCategoryBits(uint16_t bits);
    uint16_t maskBits() const { return maskBits_; }
    void setMaskBits(uint16_t bits);
    float density() const { return density_; }
    void setDensity(float density);
    float friction() const { return friction_; }
    void setFriction(float friction);

    virtual const char* kindName() const = 0;  // for messages

    // The rigid body the collider sits on; null for a collider on static ground.
    Rigidbody2D* attachedRigidbody() const;
    // Creation order, which the queries report in.
    uint64_t serial() const { return serial_; }
    // Whether the collider has fixtures in the world now (enabled, active, valid shape, synced).
    bool hasFixtures() const { return !fixtures_.empty(); }

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // --- used by Physics2D ---
    void rebuild();  // drop the fixtures and build them again if enabled and active
    void destroyFixtures();
    void forgetFixture(b2Fixture* f);  // its body was destroyed under it
    BodySlot* slot() const { return slot_; }
    bool dirty = false;
    int registryIndex = -1;
    // Pose of the collider's object relative to its body's object, for colliders on descendants.
    Vector2 relPosition;
    float relRotation = 0;
    Vector2 relScale{1, 1};

protected:
    // The concrete kind's shapes in local space, before offset and transform.
    virtual void buildShapes(ShapeSink& sink) const = 0;
    void changed();

private:
    friend class Physics2D;
    Physics2D* physics();  // registers on first use, once the collider is on an object
    void teardown();
    void detachFromSlot();

    Physics2D* physics_ = nullptr;
    BodySlot* slot_ = nullptr;
    bool onChild_ = false;  // on a descendant of its body's object
    std::vector<b2Fixture*> fixtures_;
    uint64_t serial_ = 0;
    Vector2 offset_;
    bool isTrigger_ = false;
    uint16_t categoryBits_ = 0x0001;
    uint16_t maskBits_ = 0xFFFF;
    float density_ = 1.0f;
    float friction_ = 0.0f;
};

}  // namespace engine
