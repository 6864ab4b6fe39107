// A piece of sound: a name and a length in seconds, with its samples when decoded from a file
// (the sound device plays those; the headless backend needs only the length).
#pragma once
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

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Interleaved samples in -1..1, empty for a silent clip.
    const std::vector<float>& samples() const { return samples_; }
    void setSamples(std::vector<float> interleaved);  // the length follows the samples

private:
    std::string name_;
    float length_;
    int frequency_;
    int channels_;
    std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
