// The headless platform with the simulated platform services: what `play --headless` runs on,
// and what the tests, benchmarks and fuzz targets choose.
#pragma once
#include <memory>

#include "engine/Platform.h"
#include "engine/headless/HeadlessPlatform.h"
#include "engine/sim/PlatformSimulation.h"

namespace app {

inline std::unique_ptr<engine::Platform> headlessPlatform(float frameTime = 1.0f / 60.0f) {
    auto p = engine::headless::makePlatform(frameTime);
    p->services = &engine::sim::PlatformSimulation::servicesOf;
    return p;
}

// Installs it as the program's platform.
inline void useHeadlessPlatform() { engine::setPlatform(headlessPlatform()); }

}  // namespace app
