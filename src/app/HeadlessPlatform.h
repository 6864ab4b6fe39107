// The headless platform with the simulated platform services: what `play --headless` runs on,
// and what the tests, benchmarks and fuzz targets choose.
#pragma once
#include <memory>

#include "engine/Platform.h"
#include "engine/ProgramServices.h"
#include "engine/headless/HeadlessPlatform.h"
#include "engine/sim/PlatformSimulation.h"

namespace app {

inline std::unique_ptr<engine::Platform> headlessPlatform(float frameTime = 1.0f / 60.0f) {
    auto p = engine::headless::makePlatform(frameTime);
    p->services = &engine::sim::PlatformSimulation::servicesOf;
    return p;
}

// Installs one as the platform of the rest of the program, beside the settings and store installed
// (for programs that run on nothing else: benchmarks, fuzz targets).
inline void useHeadlessPlatform() {
    static std::unique_ptr<engine::Platform> platform = headlessPlatform();
    engine::ProgramServices services = engine::installedPieces();
    services.platform = platform.get();
    engine::installProgram(services);
}

}  // namespace app
