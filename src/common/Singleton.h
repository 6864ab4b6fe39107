// Generic base of the application-wide behaviours (one instance serves the whole game and lives
// across scene loads). The first instance created wins; a copy that a later scene brings along
// destroys its whole object when it is created. `_instance` is a weak reference, so it reads as
// none once the serving object is destroyed, and the next Instance() finds or makes a new one.
//
// A subclass that adds its own onCreate calls Singleton<T>::onCreate() first and returns at once
// when isServingInstance() is false (the copy is on its way out).
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/World.h"

template <class T>
class Singleton : public engine::Behaviour {
public:
    static inline engine::Ref<T> _instance;

    // The serving instance: the registered one, else a live one found in the loaded scenes, else
    // a new object named after the class, kept across scene loads.
    static T& Instance() {
        if (T* t = _instance.get()) return *t;
        engine::World& world = engine::World::current();
        if (T* found = world.findObjectOfType<T>()) {
            if (!found->gameObject().pendingDestroy()) {
                _instance = found;
                return *found;
            }
        }
        engine::GameObject& o = world.createObject(objectName());
        T& made = o.template addComponent<T>();
        _instance = &made;
        world.dontDestroyOnLoad(o);
        return made;
    }

    static bool IsActive() { return static_cast<bool>(_instance); }

    bool isServingInstance() const { return _instance.get() == static_cast<const T*>(this); }

    void onCreate() override {
        T* self = static_cast<T*>(this);
        if (!_instance || _instance.get() == self) {
            _instance = self;
            gameObject().world().dontDestroyOnLoad(gameObject());
        } else {
            gameObject().world().destroy(gameObject());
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
