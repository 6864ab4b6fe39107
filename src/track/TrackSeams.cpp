/*
 * Finds the seam table among the World's services; clear() replaces it with a default one.
 */
#include "track/TrackSeams.h"

#include "engine/World.h"

TrackSeams& TrackSeams::get() { return of(engine::World::current()); }

TrackSeams& TrackSeams::of(engine::World& world) { return world.service<TrackSeams>(); }

void TrackSeams::clear() { *this = TrackSeams{}; }
