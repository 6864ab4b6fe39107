// A scene: a named set of root objects. Scenes are registered with the World by name with a
// builder function and loaded through it; objects kept across loads live in the persistent scene.
#pragma once
#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    bool isPersistent() const { return persistent_; }
    // Root objects in sibling order (destroyed ones drop out at once).
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class World;
    friend class Transform;
    Scene(std::string name, bool persistent) : name_(std::move(name)), persistent_(persistent) {}

    std::string name_;
    bool persistent_ = false;
    bool loaded_ = true;
    std::vector<GameObject*> roots_;
};

}  // namespace engine
