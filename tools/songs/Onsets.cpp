#include "Onsets.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace songs {

MonoSound readMono(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    MonoSound out;
    out.rate = info.samplerate;
    std::vector<float> frames(4096 * static_cast<size_t>(info.channels));
    for (sf_count_t n; (n = sf_readf_float(f, frames.data(), 4096)) > 0;)
        for (sf_count_t i = 0; i < n; ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c) sum += frames[static_cast<size_t>(i * info.channels + c)];
            out.samples.push_back(sum / static_cast<float>(info.channels));
        }
    sf_close(f);
    return out;
}

std::optional<double> findOnset(const MonoSound& sound, double expected, double searchSeconds) {
    const double rate = sound.rate;
    const long window = std::max(8L, std::lround(rate * 0.0005));  // 0.5 ms energy windows
    auto energyAt = [&](long start) {
        double e = 0;
        for (long i = start; i < start + window; ++i) {
            if (i < 1 || i >= static_cast<long>(sound.samples.size())) continue;
            double d = sound.samples[static_cast<size_t>(i)] - sound.samples[static_cast<size_t>(i - 1)];
            e += d * d;
        }
        return e / static_cast<double>(window);
    };
    const long centre = std::lround(expected * rate);
    const long reach = std::lround(searchSeconds * rate);
    // What came before the search span, on average (a buzzing held note has spikes every cycle):
    // the level a real attack must stand out from.
    double before = 0;
    int spans = 0;
    const long quiet0 = centre - reach - std::lround(0.02 * rate);
    for (long s = quiet0; s < centre - reach; s += window) before += energyAt(s), ++spans;
    before /= std::max(1, spans);
    double peak = 0;
    for (long s = centre - reach; s < centre + reach + std::lround(0.01 * rate); s += window) peak = std::max(peak, energyAt(s));
    if (peak <= 4 * before || peak <= 1e-9) return std::nullopt;
    // The attack begins where the energy first climbs past a quarter of the way to its peak.
    const double threshold = before + 0.25 * (peak - before);
    for (long s = centre - reach; s <= centre + reach; ++s)
        if (energyAt(s) > threshold) return static_cast<double>(s + window / 2) / rate;
    return std::nullopt;
}

}  // namespace songs
