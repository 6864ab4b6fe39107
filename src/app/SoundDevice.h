// The system's sound device (OpenAL) as a platform's sound backend, with the player's offset
// (setting audio.offsetMs) and, when set, the trace of started sounds (setting audio.traceFile).
// Without a device the game still runs in time (the backend warns once).
#pragma once
#include <memory>

#include "engine/openal/OpenALAudio.h"

namespace engine {
class Settings;
}

namespace app {

std::unique_ptr<engine::openal::OpenALAudio> soundDevice(const engine::Settings& settings);

}  // namespace app
