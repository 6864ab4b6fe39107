#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace songs {

LoudnessFigures measureLoudness(const StereoSamples& s) {
    struct Close {
        void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
    };
    std::unique_ptr<ebur128_state, Close> st(ebur128_init(2, kRenderRate, EBUR128_MODE_I | EBUR128_MODE_LRA));
    if (!st) throw std::runtime_error("cannot start the loudness meter");
    std::vector<float> frames(2 * 4096);
    for (size_t at = 0; at < s.frames(); at += 4096) {
        size_t n = std::min<size_t>(4096, s.frames() - at);
        for (size_t i = 0; i < n; ++i) frames[2 * i] = s.left[at + i], frames[2 * i + 1] = s.right[at + i];
        ebur128_add_frames_float(st.get(), frames.data(), n);
    }
    LoudnessFigures f{-70.0, 0.0};
    if (ebur128_loudness_global(st.get(), &f.integrated) != EBUR128_SUCCESS || !std::isfinite(f.integrated))
        f.integrated = -70.0;
    if (ebur128_loudness_range(st.get(), &f.range) != EBUR128_SUCCESS) f.range = 0.0;
    return f;
}

double integratedLoudness(const StereoSamples& s) { return measureLoudness(s).integrated; }

double peakOf(const StereoSamples& s) {
    double peak = 0;
    for (float v : s.left) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    for (float v : s.right) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

void limitPeaks(StereoSamples& s, double ceiling) {
    // Look ahead 2 ms so the gain is down before a peak arrives; recover over 80 ms.
    const size_t ahead = kRenderRate / 500, frames = s.frames();
    const double release = std::exp(-1.0 / (0.08 * kRenderRate));
    std::vector<double> need(frames, 1.0);
    for (size_t i = 0; i < frames; ++i) {
        double a = std::max(std::fabs(s.left[i]), std::fabs(s.right[i]));
        if (a > ceiling) need[i] = ceiling / a;
    }
    // Gain wanted at i: the least over the next `ahead` frames (a running minimum, back to front).
    std::vector<double> wanted(frames, 1.0);
    std::deque<size_t> window;  // indices, their needs rising from front to back
    for (size_t k = frames; k-- > 0;) {
        while (!window.empty() && need[window.back()] >= need[k]) window.pop_back();
        window.push_back(k);
        while (window.front() > k + ahead) window.pop_front();
        wanted[k] = need[window.front()];
    }
    double g = 1.0;
    for (size_t i = 0; i < frames; ++i) {
        g = wanted[i] < g ? wanted[i] : std::min(wanted[i], 1.0 - (1.0 - g) * release);
        s.left[i] = static_cast<float>(s.left[i] * g);
        s.right[i] = static_cast<float>(s.right[i] * g);
    }
}

Normalised normaliseLoudness(StereoSamples& s, double targetLufs, double ceiling) {
    Normalised n{};
    n.loudnessBefore = integratedLoudness(s);
    // A few drum accents stand far above the rest: a plain gain to the target would clip them, so
    // the peaks past the ceiling are held down by a fast limiter.
    n.gain = std::pow(10.0, (targetLufs - n.loudnessBefore) / 20.0);
    for (auto* ch : {&s.left, &s.right})
        for (float& v : *ch) v = static_cast<float>(v * n.gain);
    limitPeaks(s, ceiling);
    n.loudnessAfter = integratedLoudness(s);
    n.peakAfter = peakOf(s);
    return n;
}

}  // namespace songs
