/*
 * Looks up the sound backend in the current platform at each call; nothing is cached, so a
 * replaced platform or backend takes effect at the next lookup.
 */
#include "engine/AudioBackend.h"

#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine {

AudioBackend* audioBackend() {
    Platform* p = currentPlatform();
    if (p && p->audio) return p->audio.get();
    log::error("No sound backend was chosen: audio sources stay silent");
    return nullptr;
}

void setAudioBackend(std::unique_ptr<AudioBackend> backend) {
    if (!currentPlatform()) setPlatform(std::make_unique<Platform>());
    currentPlatform()->audio = std::move(backend);
}

}  // namespace engine
