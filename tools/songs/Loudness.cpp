#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace songs {
namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two K-weighting stages at 48 kHz.
std::vector<double> kWeightedSquares(const std::vector<float>& x) {
    Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    std::vector<double> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double y = highPass.step(shelf.step(x[i]));
        out[i] = y * y;
    }
    return out;
}

}  // namespace

double integratedLoudness(const StereoSamples& s) {
    const size_t block = kRenderRate * 4 / 10, hop = kRenderRate / 10;
    if (s.frames() < block) return -70.0;
    auto l = kWeightedSquares(s.left), r = kWeightedSquares(s.right);
    std::vector<double> prefix(s.frames() + 1, 0.0);
    for (size_t i = 0; i < s.frames(); ++i) prefix[i + 1] = prefix[i] + l[i] + r[i];
    std::vector<double> powers;
    for (size_t at = 0; at + block <= s.frames(); at += hop) powers.push_back((prefix[at + block] - prefix[at]) / block);
    auto lufs = [](double p) { return -0.691 + 10 * std::log10(std::max(p, 1e-12)); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double p : powers)
            if (lufs(p) > gate) sum += p, ++n;
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    double relativeGate = lufs(gatedMean(-70.0)) - 10.0;
    double p = gatedMean(std::max(-70.0, relativeGate));
    return p > 0 ? lufs(p) : -70.0;
}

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
