// A piece of sound: a name and a length in seconds, with its samples in memory (made on the spot)
// or the sound file they are decoded from as they play (ClipReader). The headless backend needs
// only the length.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, float lengthSeconds, int frequency = 44100, int channels = 2);

    // A clip with no samples, only a length: what the headless backend plays and tests use.
    // A negative or non-finite length is refused with an error and gives a clip of length 0.
    static std::shared_ptr<AudioClip> makeSilent(std::string name, float lengthSeconds);
    // A clip of a sound file (OGG Vorbis, WAV, FLAC, MP3), named after the file, its length and
    // format read from the file's header; nothing is decoded yet. None, with an error naming the
    // file, when it cannot be read as sound.
    // Whether the file decodes as sound: it opens, holds frames, and its first and last blocks
    // read back (a file cut short behind a valid header fails at its end).
    static bool decodes(const std::string& file);
    // Why an opened sound file is cut short or damaged (its length cannot be read, its last frames
    // do not decode, or its header promises more than it holds); empty when it is whole.
    static std::string damageOf(const std::string& file);
    static std::shared_ptr<AudioClip> fromFile(const std::string& file);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Interleaved samples in -1..1, empty for a silent clip.
    const std::vector<float>& samples() const { return samples_; }
    void setSamples(std::vector<float> interleaved);  // the length follows the samples
    // The sound file the samples come from; empty for a clip in memory.
    const std::string& file() const { return file_; }
    int64_t frames() const;  // sample frames (one sample per channel each)

private:
    std::string name_;
    float length_;
    int frequency_;
    int channels_;
    std::vector<float> samples_;
    std::string file_;
    int64_t fileFrames_ = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
