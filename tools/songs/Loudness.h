// Integrated loudness of 48 kHz stereo (K-weighted, gated, in LUFS) and the gain that brings a song
// to a target without its peak passing a ceiling.
#pragma once
#include "SongRenderer.h"

namespace songs {

constexpr double kTargetLufs = -16.0;
constexpr double kPeakCeiling = 0.891;  // -1 dBFS

double integratedLoudness(const StereoSamples& s);
double peakOf(const StereoSamples& s);

struct Normalised {
    double gain, loudnessBefore, loudnessAfter, peakAfter;
};
// Scales `s` in place.
Normalised normaliseLoudness(StereoSamples& s, double targetLufs = kTargetLufs, double ceiling = kPeakCeiling);

}  // namespace songs
