// Generic base of the application-wide behaviours (one instance serves the whole game and lives
// across scene loads). The first instance created in a world wins; a copy that a later scene
// brings along destroys its whole object when it is created. The serving instance is the world's
// (WorldInstance): it reads as none once the serving object is destroyed, and the next
// Instance(world) finds or makes a new one; another world has its own.
//
// A subclass that adds its own onCreate calls Singleton<T>::onCreate() first and returns at once
// when isServingInstance() is false (the copy is on its way out).
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "common/WorldInstance.h"
#include "engine/World.h"

template <class T>
class Singleton : public engine::Behaviour {
    using Serving = WorldInstance<T>;

public:
    // The serving instance of `world`: the registered one, else a live one found in its loaded
    // scenes, else a new object named after the class, kept across scene loads.
    static T& Instance(engine::World& world) {
        if (T* t = Serving::in(world)) return *t;
        if (T* found = world.findObjectOfType<T>()) {
            if (!found->gameObject().pendingDestroy()) {
                Serving::serve(world, found);
                return *found;
            }
        }
        engine::GameObject& o = world.createObject(objectName());
        T& made = o.template addComponent<T>();
        Serving::serve(world, &made);
        world.dontDestroyOnLoad(o);
        return made;
    }

    static bool IsActive(const engine::World& world) { return Serving::in(world) != nullptr; }

    bool isServingInstance() const {
        return Serving::in(gameObject().world()) == static_cast<const T*>(this);
    }

    void onCreate() override {
        T* self = static_cast<T*>(this);
        engine::World& world = gameObject().world();
        T* serving = Serving::in(world);
        if (!serving || serving == self) {
            Serving::serve(world, self);
            world.dontDestroyOnLoad(gameObject());
        } else {
            world.destroy(gameObject());
        }
    }

    // The name of an object Instance() makes: the class's kObjectName where the scenes know the
    // object by another name than the class's, else the class's own name.
    static std::string objectName() {
        if constexpr (requires { T::kObjectName; }) return T::kObjectName;
        else return className();
    }

    // The class's own name, without namespaces.
    static std::string className() {
        const char* raw = typeid(T).name();
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
        std::string name = (status == 0 && demangled) ? demangled.get() : raw;
        auto cut = name.rfind("::");
        return cut == std::string::npos ? name : name.substr(cut + 2);
    }
};
