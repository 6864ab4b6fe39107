/*
 * Fetches the run choice that the world keeps as a service.
 */
#include "frontend/RunChoice.h"

#include "engine/World.h"

RunChoice& RunChoice::of(engine::World& world) { return world.service<RunChoice>(); }
