// The headless pieces of a platform: a clock of equal frames, no device input, the renderer that
// keeps its last list and the sound backend that keeps exact clocks. The platform services are
// the program's to add.
#pragma once
#include <memory>

#include "engine/Platform.h"
#include "engine/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/HeadlessRenderer.h"

namespace engine::headless {

inline std::unique_ptr<Platform> makePlatform(float frameTime = 1.0f / 60.0f) {
    auto p = std::make_unique<Platform>();
    p->name = "headless";
    p->clock = std::make_unique<FixedFrameClock>(frameTime);
    p->renderer = std::make_unique<HeadlessRenderer>();
    p->audio = std::make_unique<HeadlessAudio>();
    return p;
}

// The headless renderer of the world's platform; none when the platform draws otherwise.
inline HeadlessRenderer* renderer(const World& world) {
    Platform* p = world.platform();
    return p ? dynamic_cast<HeadlessRenderer*>(p->renderer.get()) : nullptr;
}

}  // namespace engine::headless
