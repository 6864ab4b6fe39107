/*
 * A timed routine started in onStart destroys the whole object, not just this component.
 */
#include "run/LifeTimeParticle.h"

#include "engine/World.h"

void LifeTimeParticle::onStart() { startRoutine(removeAfterLife()); }

engine::Routine LifeTimeParticle::removeAfterLife() {
    co_await engine::Wait(timeLife);
    gameObject().world().destroy(gameObject());
}
