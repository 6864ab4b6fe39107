// The result panels' entrance: each element pops from nothing to full size, one after another.
#pragma once
#include "engine/Transform.h"

namespace hud {
// Sets `t` to zero scale now and tweens it to (1, 1, 1) over 0.1 s after `delay` seconds.
void popIn(engine::Transform& t, float delay);
}  // namespace hud
