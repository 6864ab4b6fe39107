/*
 * Holds the one platform in a static slot, empty until setPlatform fills it; discarding what
 * setPlatform returns destroys the platform it replaced.
 */
#include "engine/Platform.h"

#include "engine/AudioBackend.h"
#include "engine/Renderer.h"

namespace engine {
namespace {
std::unique_ptr<Platform>& slot() {
    static std::unique_ptr<Platform> platform;
    return platform;
}
}  // namespace

Platform* currentPlatform() { return slot().get(); }

std::unique_ptr<Platform> setPlatform(std::unique_ptr<Platform> platform) {
    auto previous = std::move(slot());
    slot() = std::move(platform);
    return previous;
}

}  // namespace engine
