// Shared set-up of the physics tests: a world stepped at 50 Hz frames (one fixed step of 0.02 s
// per frame), object builders and a behaviour that records the contacts it is told about.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BoxCollider2D.h"
#include "engine/ChainCollider2D.h"
#include "engine/CircleCollider2D.h"
#include "engine/EdgeCollider2D.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/SpringJoint2D.h"
#include "engine/World.h"

namespace physics_test {

using namespace engine;

// Names are appended in the order the hooks arrive, repeats included, so comparing a whole vector
// checks both how often a contact was told and in which order. The name kept is that of the object
// holding the other collider, which may be a child of the body.
struct ContactLog : Behaviour {
    std::vector<std::string> triggers, collisions, triggerExits, collisionExits;
    // Whether every hook came after the step had written the bodies back to their transforms.
    bool afterWriteBack = true;
    // Compares each body in the current world, not just this object's own, with its transform to
    // within 1e-5. The flag only ever goes to false, so one early hook marks the log for good.
    // Only the enter hooks run this check; the exits just record.
    void check() {
        for (auto* rb : World::current().findObjectsOfType<Rigidbody2D>()) {
            Vector3 p = rb->transform().position();
            if (std::abs(p.x - rb->position().x) > 1e-5f || std::abs(p.y - rb->position().y) > 1e-5f)
                afterWriteBack = false;
        }
    }
    void onTriggerEnter(Collider2D& other) override {
        check();
        triggers.push_back(other.gameObject().name());
    }
    void onCollisionEnter(Collider2D& other) override {
        check();
        collisions.push_back(other.gameObject().name());
    }
    void onTriggerExit(Collider2D& other) override { triggerExits.push_back(other.gameObject().name()); }
    void onCollisionExit(Collider2D& other) override { collisionExits.push_back(other.gameObject().name()); }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    Physics2D& physics() { return Physics2D::of(world); }

    GameObject& object(const std::string& name, Vector2 pos, Transform* parent = nullptr) {
        GameObject& o = world.createObject(name, parent);
        o.transform().setPosition(Vector3(pos.x, pos.y, 0));
        return o;
    }
    // A car-sized dynamic box with a contact log.
    GameObject& car(Vector2 pos, Vector2 velocity, BodyType2D type = BodyType2D::Dynamic) {
        // Every car has the same name, which is what the other side's log is compared with.
        GameObject& o = object("car", pos);
        auto& rb = o.addComponent<Rigidbody2D>();
        rb.setBodyType(type);
        rb.setVelocity(velocity);
        // Centred on the object, the box reaches 0.45 to each side and 0.9 ahead; at speed 7 it
        // moves 0.14 a frame.
        o.addComponent<BoxCollider2D>().setSize({0.9f, 1.8f});
        o.addComponent<ContactLog>();
        return o;
    }
    GameObject& wall(const std::string& name, Vector2 a, Vector2 b) {
        // The object stands at the origin, so the end points read the same in its own space and in
        // the world's.
        GameObject& o = object(name, {0, 0});
        o.addComponent<EdgeCollider2D>().setPoints({a, b});
        o.addComponent<ContactLog>();
        return o;
    }
    GameObject& trigger(const std::string& name, Vector2 pos, Vector2 size) {
        GameObject& o = object(name, pos);
        auto& box = o.addComponent<BoxCollider2D>();
        box.setSize(size);
        box.setTrigger(true);
        o.addComponent<ContactLog>();
        return o;
    }
    // The object must carry a ContactLog, because the pointer is dereferenced unchecked. The car,
    // wall and trigger builders add one, while object() leaves it to the caller.
    static ContactLog& log(GameObject& o) { return *o.getComponent<ContactLog>(); }
    static std::vector<std::string> names(const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name());
        return out;
    }

    // GoogleTest builds a new fixture for each test, so bodies, step count and time start afresh
    // with this world.
    World world;
};

}  // namespace physics_test
