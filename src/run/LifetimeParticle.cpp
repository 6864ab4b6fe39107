/*
 * Starts a routine that waits timeLife, then has the world destroy its object.
 */
#include "run/LifetimeParticle.h"

#include "engine/World.h"

void LifetimeParticle::onStart() { startRoutine(removeAfterLife()); }

engine::Routine LifetimeParticle::removeAfterLife() {
    co_await engine::Wait(timeLife);
    gameObject().world().destroy(gameObject());
}
