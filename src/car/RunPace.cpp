/*
 * Hands out the single RunPace that a world keeps as its service.
 */
#include "car/RunPace.h"

#include "engine/World.h"

RunPace& RunPace::of(engine::World& world) { return world.service<RunPace>(); }
