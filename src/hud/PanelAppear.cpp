/*
 * Brings a panel element in by scaling it up from nothing, or puts it at full size at once when
 * reduced motion is on.
 */
#include "hud/PanelAppear.h"

#include "common/ReducedMotion.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"

namespace hud {
void popIn(engine::Transform& t, float delay) {
    if (reduced_motion::on(t.gameObject().world())) {
        t.setLocalScale(engine::Vector3(1, 1, 1));
        return;
    }
    t.setLocalScale(engine::Vector3(0, 0, 0));
    engine::tweens().scale(t, engine::Vector3(1, 1, 1), 0.1f).delay(delay);
}
}  // namespace hud
