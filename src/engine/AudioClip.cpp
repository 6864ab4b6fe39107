#include "engine/AudioClip.h"

#include <cmath>

#include "engine/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, float lengthSeconds, int frequency, int channels)
    : name_(std::move(name)),
      length_(std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0),
      frequency_(frequency > 0 ? frequency : 44100),
      channels_(channels > 0 ? channels : 1) {
    if (!(std::isfinite(lengthSeconds) && lengthSeconds >= 0))
        log::error("Audio clip " + name_ + ": length must be 0 seconds or more, not " + std::to_string(lengthSeconds));
}

std::shared_ptr<AudioClip> AudioClip::makeSilent(std::string name, float lengthSeconds) {
    return std::make_shared<AudioClip>(std::move(name), lengthSeconds);
}

void AudioClip::setSamples(std::vector<float> interleaved) {
    samples_ = std::move(interleaved);
    length_ = static_cast<float>(static_cast<double>(samples_.size()) / channels_ / frequency_);
}

}  // namespace engine
