// Loudness of 48 kHz stereo by EBU R128 (measured by libebur128) and the gain that brings a song to
// a target without its peak passing a ceiling.
#pragma once
#include "SongRenderer.h"

namespace songs {

constexpr double kTargetLufs = -16.0;
constexpr double kPeakCeiling = 0.891;  // -1 dBFS

double integratedLoudness(const StereoSamples& s);

// Integrated loudness (LUFS) and loudness range (LU) as EBU R128 defines them, by libebur128.
struct LoudnessFigures {
    double integrated, range;
};
LoudnessFigures measureLoudness(const StereoSamples& s);
double peakOf(const StereoSamples& s);

struct Normalised {
    double gain, loudnessBefore, loudnessAfter, peakAfter;
};
// Scales `s` in place.
Normalised normaliseLoudness(StereoSamples& s, double targetLufs = kTargetLufs, double ceiling = kPeakCeiling);

}  // namespace songs
