// The serving object of one kind in a world (what the game calls that class's `instance`): a
// service of the World, so each world has its own, and it is gone with its world. The reference
// is weak: it reads as none once the object is destroyed.
#pragma once
#include "engine/Ref.h"
#include "engine/World.h"

template <class T>
class WorldInstance {
public:
    explicit WorldInstance(engine::World&) {}

    // The world's serving object, or none.
    static T* in(const engine::World& world) {
        const WorldInstance* slot = world.findService<WorldInstance>();
        return slot ? slot->serving_.get() : nullptr;
    }
    static void serve(engine::World& world, T* object) { world.service<WorldInstance>().serving_ = object; }
    // Lets go of `object` when it is the one serving (a later one may already have taken over).
    static void release(engine::World& world, const T* object) {
        if (WorldInstance* slot = world.findService<WorldInstance>(); slot && slot->serving_.get() == object)
            slot->serving_.reset();
    }

private:
    engine::Ref<T> serving_;
};
