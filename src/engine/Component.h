// A component: one piece of an object's behaviour or data, attached to exactly one GameObject.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Ref.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Component;
class Drawn;

// `enabled` reads and assigns like a plain bool field; assigning tells the component, so a
// behaviour gets its enable/disable hooks and leaves or rejoins the frame.
class EnabledFlag {
public:
    explicit EnabledFlag(Component* owner) : owner_(owner) {}
    EnabledFlag(const EnabledFlag&) = delete;
    EnabledFlag& operator=(const EnabledFlag& o) { return *this = o.value_; }
    EnabledFlag& operator=(bool v);
    operator bool() const { return value_; }
    bool get() const { return value_; }

private:
    Component* owner_;
    bool value_ = true;
};

class Component : public RefTarget {
public:
    Component() : enabled(this) {}
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    // The world of its object, and through it the program's services.
    World& world() const;

    EnabledFlag enabled;
    bool isEnabled() const { return enabled.get(); }
    void setEnabled(bool v) { enabled = v; }

    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Convenience passthroughs to the object.
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(std::string_view t) const;

protected:
    bool attached() const { return gameObject_ != nullptr; }
    // Called after `enabled` changed value.
    virtual void onEnabledChanged(bool now) {}
    // Called once it is on its object (so it has a world), before any creation hook.
    virtual void onAttached() {}

private:
    friend class GameObject;
    friend class World;
    friend class EnabledFlag;
    friend class DrawRegistry;
    GameObject* gameObject_ = nullptr;
    // Itself as a drawing, while the world's drawing registry holds it (enabling redraws it).
    Drawn* drawn_ = nullptr;
};

}  // namespace engine
