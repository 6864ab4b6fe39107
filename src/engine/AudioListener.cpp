/*
 * Clamps and stores volumes; only the overall one is passed to the backend from here.
 */
#include "engine/AudioListener.h"

#include <cmath>

#include "engine/AudioBackend.h"
#include "engine/Math.h"

namespace engine {

void AudioListener::setVolume(float v) {
    // Infinity gives silence too, not full volume.
    volume_ = std::isfinite(v) ? clamp01(v) : 0.0f;
    apply();
}

void AudioListener::setGroupVolume(AudioGroup g, float v) {
    groupVolume_[static_cast<int>(g)] = std::isfinite(v) ? clamp01(v) : 0.0f;
}

void AudioListener::apply() const {
    if (backend_) backend_->setListenerGain(volume_);
}

}  // namespace engine
