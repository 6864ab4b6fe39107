// The game's sound on the system's sound device (OpenAL) from now on, with the player's offset
// (setting audio.offsetMs) and, when set, the trace of started sounds (setting audio.traceFile).
// Without a device the game still runs in time (the backend warns once).
#pragma once
#include "engine/openal/OpenALAudio.h"

namespace app {

engine::openal::OpenALAudio& useSoundDevice();

}  // namespace app
