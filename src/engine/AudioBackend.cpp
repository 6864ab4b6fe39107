/*
 * Finds the sound backend of a world's platform; callers must handle null, and every failed lookup
 * logs again.
 */
#include "engine/AudioBackend.h"

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/World.h"

namespace engine {

AudioBackend* audioBackend(const World& world) {
    Platform* p = world.platform();
    if (p && p->audio) return p->audio.get();
    log::error("No sound backend was chosen: audio sources stay silent");
    return nullptr;
}

}  // namespace engine
