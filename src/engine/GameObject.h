// A scene object: name, tag, active flag, a Transform and its components. Objects are made by the
// World (createObject, instantiate) and owned by it; hold them through Ref<GameObject> when they
// may be destroyed before you.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Scene;
class World;

class GameObject : public RefTarget {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Scene* scene() const { return scene_; }
    World& world() const { return *world_; }
    // Unique in its world, never reused (what the draw list names an item's object by).
    uint64_t id() const { return id_; }
    // Destroyed (Refs to it read as none) or marked to be destroyed at the end of this frame.
    bool destroyed() const { return destroyed_; }
    bool pendingDestroy() const { return pendingDestroy_ || destroyed_; }

    // Adds a component. Its onCreate runs at once when the object is active and not being built
    // as part of a scene or template (then it runs with the rest once the build is done).
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
        static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* getComponent() const {
        if constexpr (std::is_base_of_v<T, Transform>) {
            if (auto* t = dynamic_cast<T*>(const_cast<Transform*>(&transform_))) return t;
        }
        for (auto& c : components_)
            if (c && c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        collect<T>(out);
        return out;
    }
    template <class T>
    bool tryGetComponent(T*& out) const {
        out = getComponent<T>();
        return out != nullptr;
    }
    // Self, then all descendants depth-first in sibling order. Inactive objects are skipped
    // unless includeInactive (this object itself is searched even when inactive).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* t = getComponent<T>()) return t;
        for (Transform* c : transform_.children()) {
            GameObject& o = c->gameObject();
            if (o.destroyed_ || (!includeInactive && !o.activeInHierarchy_)) continue;
            if (auto* t = o.getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self, then ancestors nearest first.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->transform_.parent() ? &o->transform_.parent()->gameObject() : nullptr)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInParent() const {
        std::vector<T*> out;
        for (const GameObject* o = this; o; o = o->transform_.parent() ? &o->transform_.parent()->gameObject() : nullptr)
            o->collect<T>(out);
        return out;
    }

    // Every component but the Transform, in the order added.
    std::vector<Component*> components() const;

private:
    friend class World;
    friend class Transform;
    GameObject(World& world, std::string name);

    void attach(std::unique_ptr<Component> c);

    template <class T>
    void collect(std::vector<T*>& out) const {
        if constexpr (std::is_base_of_v<T, Transform>) {
            if (auto* t = dynamic_cast<T*>(const_cast<Transform*>(&transform_))) out.push_back(t);
        }
        for (auto& c : components_)
            if (c && c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        collect<T>(out);
        for (Transform* c : transform_.children()) {
            GameObject& o = c->gameObject();
            if (o.destroyed_ || (!includeInactive && !o.activeInHierarchy_)) continue;
            o.collectInChildren<T>(out, includeInactive);
        }
    }

    // What each frame's drawing reads of every object comes first, beside the transform.
    World* world_;
    uint64_t id_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool dying_ = false;  // its destroy hooks are running or ran
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    size_t slot_ = 0;  // index in the world's object list
};

}  // namespace engine
