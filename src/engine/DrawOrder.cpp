/*
 * Collects the enabled sprite, line and particle renderers in one walk over the components, reads
 * each one's sorting order and world z, and sorts the result.
 */
#include "engine/DrawOrder.h"

#include <algorithm>

#include "engine/LineRenderer.h"
#include "engine/ParticleEmitter.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

namespace engine {

std::vector<Drawable> drawOrder(const World& world) {
    // One walk over every component, in the objects' creation order, so ties keep that order.
    std::vector<Drawable> all;
    for (Component* c : world.findObjectsOfType<Component>()) {
        if (!c->isEnabled()) continue;
        Drawable d;
        if (auto* s = dynamic_cast<SpriteRenderer*>(c)) {
            d.sprite = s;
            d.sortingOrder = s->sortingOrder;
        } else if (auto* l = dynamic_cast<LineRenderer*>(c)) {
            d.line = l;
            d.sortingOrder = l->sortingOrder;
        } else if (auto* p = dynamic_cast<ParticleEmitter*>(c)) {
            d.particles = p;
            d.sortingOrder = p->sortingOrder;
        } else {
            continue;
        }
        d.z = c->transform().position().z;
        all.push_back(d);
    }
    // Must be stable, as the comparison knows no creation order. Order 0 at z 5 comes before order
    // 0 at z 2, and both before order 1 at z 9.
    std::stable_sort(all.begin(), all.end(), [](const Drawable& a, const Drawable& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.z > b.z;
    });
    return all;
}

}  // namespace engine
