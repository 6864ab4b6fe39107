// The 2D physics world of one engine World: a Box2D world without gravity, stepped by the frame
// loop at the fixed step (setting `physics.step`), with the contacts of each step delivered after
// it as trigger-enter / collision-enter hooks.
//
// Sync both ways: before each step (and before each query) every body whose transform the game
// moved is moved to it; after each step every moving body writes x, y and rotation back to its
// transform (z is kept). Colliders with no Rigidbody2D on their object or an ancestor sit on one
// static body per object once the game moves that object; until then (a road is built once and
// stands) they share one static body per square of the world, their shapes placed where they
// stand, so Box2D's step, which walks every body, costs the same on a road of any length.
//
// Delivery: a begin-contact of collider A with collider B calls, after the step in which they met
// (their hooks read the clocks at that moment, Time::unscaledNow()), onTriggerEnter(B)
// (either one a trigger) or onCollisionEnter(B) on every enabled Behaviour of A's object and of
// each ancestor up to the object of A's body, then the same for B with A; A is the collider made
// first. Contacts go out in the order Box2D began them; one switched off or destroyed by an
// earlier hook is not delivered any more.
//
// Exits: when a pair stops touching (they separate, or one is disabled, rebuilt, destroyed or
// changes body type) onTriggerExit / onCollisionExit go to both sides the same way, after the
// step in which they separated or, for a change made by the game, after the next step; a side
// that is destroyed by then hears nothing and tells nothing. A pair of colliders is
// entered once however many of their fixtures meet; it enters again only after it has separated
// (or after one side was disabled or rebuilt).
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/World.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <variant>

class b2Contact;
class b2World;
class b2Body;
class b2Fixture;
class b2Joint;

namespace engine {

class Behaviour;
class Collider2D;
class GameObject;
class Transform;
class Rigidbody2D;
class SpringJoint2D;

// A body with the colliders on it and the transform pose it was last synced to. Owned by a
// Rigidbody2D, or by Physics2D for an object whose colliders have no rigid body (static ground).
struct BodySlot {
    b2Body* body = nullptr;
    GameObject* object = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // null for a ground slot
    std::vector<Collider2D*> colliders;
    Vector2 position;  // the transform's world pose at the last sync
    float rotation = 0;  // degrees
    Vector2 scale{1, 1};
    bool massDirty = false;
    bool moved = false;  // queued: its transform changed since the last sync
    int index = -1;  // in Physics2D::slots_
    // A ground slot on its square's shared body: its fixtures stand in world coordinates.
    bool sharedGround = false;
    uint64_t groundSquare = 0;
};

// Pose helpers shared by the physics components (world values from the transform hierarchy).
namespace physics2d {
void readPose(Transform& t, Vector2& position, float& rotation, Vector2& scale);
// The pose of `t` in the frame of the slot's object (its synced pose), and t's world scale.
void relativePose(Transform& t, const BodySlot& slot, Vector2& position, float& rotation, Vector2& scale);
// A Behaviour that takes part: enabled, on an active object.
bool isLive(const Behaviour& b);
}  // namespace physics2d

class Physics2D : public PhysicsHook {
public:
    explicit Physics2D(World& world);
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // The physics of the current World (created with it on first use).
    static Physics2D& current();
    static Physics2D& of(World& world);

    // One fixed step: sync moved transforms, build pending fixtures and joints, advance Box2D,
    // write bodies back to their transforms, deliver the step's begin-contacts.
    void step(float dt) override;

    // Applies pending transform moves and collider/joint changes now (the step and the queries do
    // it themselves; a builder may call it to pay the cost at a time of its choosing).
    void syncTransforms();

    // Every collider whose fixtures touch the circle (triggers included) and whose category meets
    // maskBits, each once, in the order the colliders were created. Boxes and edges count with
    // Box2D's skin of 0.01 around them.
    std::vector<Collider2D*> overlapCircleAll(Vector2 center, float radius, uint16_t maskBits = 0xFFFF);

    int stepCount() const { return stepCount_; }
    int bodyCount() const;
    World& world() { return world_; }
    b2World& b2world() { return *b2_; }

    // --- used by the physics components ---
    void registerCollider(Collider2D& c);
    void unregisterCollider(Collider2D& c);
    void markDirty(Collider2D& c);
    void registerRigidbody(Rigidbody2D& rb);
    void unregisterRigidbody(Rigidbody2D& rb);
    // The Rigidbody2D of the object or of its nearest ancestor that has one.
    Rigidbody2D* nearestRigidbody(GameObject& object) const;
    void registerJoint(SpringJoint2D& j);
    void unregisterJoint(SpringJoint2D& j);
    void markDirty(SpringJoint2D& j);
    // The static body that holds the colliders of an object without a rigid body.
    BodySlot& groundSlot(GameObject& object);
    void releaseGroundSlot(BodySlot& slot);
    // Slots listen to their transform: a change queues the slot for the next sync.
    void addSlot(BodySlot& slot);
    void removeSlot(BodySlot& slot);
    // Colliders on a descendant of their body's object: their relative pose is checked each sync.
    void watchChild(Collider2D& c);
    void unwatchChild(Collider2D& c);
    // A fixture on a shared ground body as it would stand on a body of its own at its object's
    // pose: the moment a contact began is found from this, so it comes out the same to the bit.
    struct OwnFrameShape {
        std::variant<b2PolygonShape, b2EdgeShape, b2CircleShape> shape;
        b2Vec2 position;
        float angle = 0;
    };
    void keepOwnFrameShape(const b2Fixture& f, OwnFrameShape shape);
    void forgetOwnFrameShape(const b2Fixture& f);
    // A static body at the origin, for joints tied to a point in the world.
    b2Body* worldAnchor();
    // Applies a queued transform move of this one slot now.
    void syncSlotNow(BodySlot& slot);
    // Takes every collider off this slot and queues it to find its body again.
    void detachColliders(BodySlot& slot);

private:
    struct Listener;
    enum class ContactKind { TriggerEnter, CollisionEnter, TriggerExit, CollisionExit };
    struct ContactEvent {
        Ref<Collider2D> a, b;
        Ref<GameObject> bodyA, bodyB;  // the objects of their bodies when it happened
        ContactKind kind = ContactKind::TriggerEnter;
        float share = 1;  // of the step, when it happened
    };
    struct PairHash {
        size_t operator()(const std::pair<const Collider2D*, const Collider2D*>& p) const;
    };

    float meetingShare(const b2Contact& c, float dt) const;
    void beginContact(b2Fixture* fa, b2Fixture* fb, float share);
    void endContact(b2Fixture* fa, b2Fixture* fb, float share);
    void fixtureGone(b2Fixture* f);
    void jointGone(b2Joint* j);
    void syncSlot(BodySlot& slot);
    b2Body* sharedGround(uint64_t square);
    void releaseSharedGround(uint64_t square);
    void leaveSharedGround(BodySlot& slot);
    void partCarried();
    void queueMoved(BodySlot& slot);
    void objectMoved(GameObject& o);
    void writeBack();
    void deliver();
    void queueEvent(Collider2D* a, Collider2D* b, ContactKind kind, float share);
    void deliverTo(Collider2D& self, GameObject* bodyObject, Collider2D& other, ContactKind kind);

    World& world_;
    std::unique_ptr<b2World> b2_;
    std::unique_ptr<Listener> listener_;
    std::vector<BodySlot*> slots_;
    std::vector<BodySlot*> movedSlots_;
    std::vector<Collider2D*> childColliders_;
    std::unordered_map<const GameObject*, std::unique_ptr<BodySlot>> ground_;
    struct GroundSquare {
        b2Body* body = nullptr;
        int slots = 0;
    };
    std::unordered_map<uint64_t, GroundSquare> groundSquares_;
    std::vector<Collider2D*> colliders_;
    std::vector<Rigidbody2D*> rigidbodies_;
    std::unordered_map<const GameObject*, Rigidbody2D*> rigidbodyOf_;
    std::vector<SpringJoint2D*> joints_;
    std::vector<Collider2D*> dirtyColliders_;
    std::vector<SpringJoint2D*> dirtyJoints_;
    std::unordered_map<std::pair<const Collider2D*, const Collider2D*>, int, PairHash> touching_;
    // Pairs whose contact ended only because a ground object left its shared body: touching
    // again after the step, they were never apart; if not, they part then.
    struct Carried {
        Ref<Collider2D> a, b;
        ContactKind exit = ContactKind::TriggerExit;
    };
    std::unordered_map<std::pair<const Collider2D*, const Collider2D*>, Carried, PairHash> carried_;
    bool leavingSharedGround_ = false;
    std::unordered_map<const b2Fixture*, OwnFrameShape> ownFrameShapes_;
    std::vector<ContactEvent> events_;
    b2Body* worldAnchor_ = nullptr;
    int stepCount_ = 0;
    float meetingStep_ = 0;  // the step just taken, while its contacts are tested where it ended
    bool delivering_ = false;
};

}  // namespace engine
