/*
 * Carries out the enabled switch and a component's passthroughs to its object; these dereference
 * the object unchecked, so the component must be attached, while isActiveAndEnabled() answers
 * false without one.
 */
#include "engine/Component.h"

#include "engine/Drawn.h"
#include "engine/GameObject.h"

namespace engine {

EnabledFlag& EnabledFlag::operator=(bool v) {
    // Assigning the value it already has stops here, so onEnabledChanged() runs on real changes
    // only.
    if (v == value_) return *this;
    value_ = v;
    if (owner_ && owner_->drawn_) owner_->drawn_->redraw();
    if (owner_) owner_->onEnabledChanged(v);
    return *this;
}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

bool Component::isActiveAndEnabled() const {
    return enabled.get() && alive() && gameObject_ && gameObject_->activeInHierarchy();
}

const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::compareTag(std::string_view t) const { return gameObject_->compareTag(t); }

}  // namespace engine
