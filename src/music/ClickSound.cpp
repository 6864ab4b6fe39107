/*
 * Synthesises clicks as a sine under a falling exponential, written into a caller's buffer or
 * returned alone as a clip.
 */
#include "music/ClickSound.h"

#include <cmath>

namespace click_sound {

namespace {
constexpr double kSeconds = 0.03;
}

void add(std::vector<float>& s, size_t at, double hz) {
    // A click that starts near the buffer's end is cut off there.
    for (size_t i = 0; i < static_cast<size_t>(kSeconds * kRate) && at + i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The envelope starts at 0.8 and is below 1% of that after 30 ms.
        s[at + i] = static_cast<float>(0.8 * std::exp(-t / 0.006) * std::sin(2 * 3.14159265358979 * hz * t));
    }
}

engine::AudioClipPtr make(const std::string& name, double hz) {
    std::vector<float> s(static_cast<size_t>(kSeconds * kRate), 0.0f);
    add(s, 0, hz);
    auto clip = std::make_shared<engine::AudioClip>(name, static_cast<float>(kSeconds), kRate, 1);
    clip->setSamples(std::move(s));
    return clip;
}

}  // namespace click_sound
