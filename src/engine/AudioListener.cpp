/*
 * Keeps one process-wide volume, readable even without a backend; a NaN or infinite value is
 * stored as 0, which is silence.
 */
#include "engine/AudioListener.h"

#include <cmath>

#include "engine/AudioBackend.h"
#include "engine/Math.h"

namespace engine {
namespace {
float g_volume = 1;
}

float AudioListener::volume() { return g_volume; }

void AudioListener::setVolume(float v) {
    g_volume = std::isfinite(v) ? clamp01(v) : 0.0f;
    if (AudioBackend* b = audioBackend()) b->setListenerGain(g_volume);
}

}  // namespace engine
