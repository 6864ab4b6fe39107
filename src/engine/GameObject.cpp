/*
 * Switches a scene object on or off and takes components in, passing both changes on to the world.
 */
#include "engine/GameObject.h"

#include "engine/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    transform_.gameObject_ = this;
}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    world_->hierarchyActivationChanged(*this);
}

// The back pointer and the list entry are set first, so onAttached and the world already find the
// component through its object.
void GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.gameObject_ = this;
    components_.push_back(std::move(c));
    ref.onAttached();
    world_->attachComponent(*this, ref);
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (c && c->alive()) out.push_back(c.get());
    return out;
}

}  // namespace engine
