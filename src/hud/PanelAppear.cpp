/*
 * Zeroes the scale before the delay begins, so an element stays invisible until its turn.
 */
#include "hud/PanelAppear.h"

#include "engine/Tween.h"

namespace hud {
void popIn(engine::Transform& t, float delay) {
    t.setLocalScale(engine::Vector3(0, 0, 0));
    engine::tweens().scale(t, engine::Vector3(1, 1, 1), 0.1f).delay(delay);
}
}  // namespace hud
