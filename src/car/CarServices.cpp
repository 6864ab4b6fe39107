// The car's world services: where each world keeps its car events, run status and coaching.
#include "car/CarCoaching.h"
#include "car/CarEvents.h"
#include "car/RunPace.h"
#include "car/RunStatus.h"
#include "engine/World.h"

CarEvents& CarEvents::of(engine::World& world) { return world.service<CarEvents>(); }
RunStatus& RunStatus::of(engine::World& world) { return world.service<RunStatus>(); }
CarCoaching& CarCoaching::of(engine::World& world) { return world.service<CarCoaching>(); }
RunPace& RunPace::of(engine::World& world) { return world.service<RunPace>(); }
