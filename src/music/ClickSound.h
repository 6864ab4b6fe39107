// A short click, synthesised: a sine at `hz` that dies away in a few milliseconds. The calibration
// track and the resume count-in tick with it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/AudioClip.h"

namespace click_sound {
inline constexpr int kRate = 44100;
// Mixes one click into `samples` (mono, kRate) from frame `at` on.
void add(std::vector<float>& samples, size_t at, double hz);
// One click alone.
engine::AudioClipPtr make(const std::string& name, double hz);
}  // namespace click_sound
