/*
 * Describes a sound by its length and format without holding decoded file audio. fromFile() reads
 * only the header, while decodes() reads real samples from both ends of the file and throws them
 * away. A clip gets its sound from a file, from samples in memory or from nothing but a length,
 * and frames() checks in that order.
 */
#include "engine/AudioClip.h"

#include <algorithm>
#include <vector>

#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "engine/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, float lengthSeconds, int frequency, int channels)
    : name_(std::move(name)),
      length_(std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0),
      frequency_(frequency > 0 ? frequency : 44100),
      channels_(channels > 0 ? channels : 1) {
    // Zero passes quietly as an empty clip; negative, infinite or NaN lengths were already stored
    // as 0 and are reported here. Uses name_, since name has been moved from.
    if (!(std::isfinite(lengthSeconds) && lengthSeconds >= 0))
        log::error("Audio clip " + name_ + ": length must be 0 seconds or more, not " + std::to_string(lengthSeconds));
}

std::shared_ptr<AudioClip> AudioClip::makeSilent(std::string name, float lengthSeconds) {
    return std::make_shared<AudioClip>(std::move(name), lengthSeconds);
}

std::shared_ptr<AudioClip> AudioClip::fromFile(const std::string& file) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) {
        log::error("cannot read sound file " + file + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    sf_close(sf);
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
        log::error("sound file " + file + " has no sample rate, channels or length");
        return nullptr;
    }
    const double length = static_cast<double>(info.frames) / info.samplerate;
    auto clip = std::make_shared<AudioClip>(std::filesystem::path(file).stem().string(), static_cast<float>(length),
                                            info.samplerate, info.channels);
    clip->file_ = file;
    clip->fileFrames_ = info.frames;
    return clip;
}

bool AudioClip::decodes(const std::string& file) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) return false;
    bool ok = info.frames > 0 && info.channels > 0 && info.channels <= 64;
    if (ok) {
        constexpr sf_count_t kBlock = 1024;
        std::vector<float> block(static_cast<size_t>(kBlock) * static_cast<size_t>(info.channels));
        const sf_count_t n = std::min(kBlock, info.frames);
        ok = sf_readf_float(sf, block.data(), n) == n;
        const sf_count_t tail = info.frames - n;
        // With 2500 frames, n is 1024 and tail 1476, so this reads frames 1476 to 2499. Up to 1024
        // frames the first read covered everything and tail is 0.
        if (ok && tail > 0) ok = sf_seek(sf, tail, SEEK_SET) == tail && sf_readf_float(sf, block.data(), n) == n;
    }
    sf_close(sf);
    return ok;
}

int64_t AudioClip::frames() const {
    if (!file_.empty()) return fileFrames_;
    if (!samples_.empty()) return static_cast<int64_t>(samples_.size() / static_cast<size_t>(channels_));
    return static_cast<int64_t>(std::llround(static_cast<double>(length_) * frequency_));
}

void AudioClip::setSamples(std::vector<float> interleaved) {
    samples_ = std::move(interleaved);
    // frames() looks at file_ first, so a leftover path would hide the new samples.
    file_.clear();
    // 88200 samples in 2 channels at 44100 Hz last 1 second.
    length_ = static_cast<float>(static_cast<double>(samples_.size()) / channels_ / frequency_);
}

}  // namespace engine
