#include "engine/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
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

namespace {

// Whether the first and the last block of an open file read back: a file cut short behind a
// valid header (a WAV whose data chunk promises more) fails at its end.
bool endsDecode(SNDFILE* sf, const SF_INFO& info) {
    if (info.frames <= 0 || info.channels <= 0 || info.channels > 64) return false;
    constexpr sf_count_t kBlock = 1024;
    std::vector<float> block(static_cast<size_t>(kBlock) * static_cast<size_t>(info.channels));
    const sf_count_t n = std::min(kBlock, info.frames);
    bool ok = sf_readf_float(sf, block.data(), n) == n;
    const sf_count_t tail = info.frames - n;
    if (ok && tail > 0) ok = sf_seek(sf, tail, SEEK_SET) == tail && sf_readf_float(sf, block.data(), n) == n;
    return ok;
}

// A RIFF file (WAV) says how long it is in its first eight bytes; the decoder reads one cut
// short as a shorter sound without a word. Empty when the file is whole or no RIFF file.
std::string riffCutShort(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[12] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, "RIFF", 4) != 0) return "";
    const uint64_t promised = 8 + (uint64_t(head[4]) | uint64_t(head[5]) << 8 | uint64_t(head[6]) << 16 | uint64_t(head[7]) << 24);
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size >= promised) return "";
    return "its header promises " + std::to_string(promised) + " bytes and it holds " + std::to_string(size);
}

}  // namespace

namespace {

std::string damage(const std::string& file, SNDFILE* sf, const SF_INFO& info) {
    const bool whole = info.frames == 0 || endsDecode(sf, info);
    // An OGG stream that ends part way has no length to read (libsndfile gives the largest count).
    return info.frames == std::numeric_limits<sf_count_t>::max() ? "its length cannot be read (it ends part way)"
           : !whole ? "its last frames do not decode"
                    : riffCutShort(file);
}

}  // namespace

std::string AudioClip::damageOf(const std::string& file) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) return "it does not open as sound";
    std::string cut = damage(file, sf, info);
    sf_close(sf);
    return cut;
}

std::shared_ptr<AudioClip> AudioClip::fromFile(const std::string& file) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) {
        log::error("cannot read sound file " + file + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    const std::string cut = damage(file, sf, info);
    sf_close(sf);
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
        log::error("sound file " + file + " has no sample rate, channels or length");
        return nullptr;
    }
    if (!cut.empty()) {
        log::error("sound file " + file + " is cut short or damaged: " + cut);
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
    const bool ok = endsDecode(sf, info);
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
