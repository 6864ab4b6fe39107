// The OpenAL backend recorded by OpenAL Soft's wave writer (it writes what it mixes to a file in
// real time): when the clicks of a click track land in the file against what the song clock read
// at those moments, and whether a five-minute song plays without a gap while the game loop is busy.
// Figures are printed. The wave file is kept for a look with sox (its path is printed).
//   build/bench_audio_wave [--benchmark_filter=FirstSample]
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/openal/OpenALAudio.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;

// Points OpenAL at the wave writer before anything opens it. A folder of this run's own: two
// runs at once (another checkout's, say) writing one file would each measure the other's sound.
const std::string kWaveFile = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "beatsling-bench-wave-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bench_audio_wave: no folder for the wave file");
        std::exit(1);
    }
    std::filesystem::path dir = pattern;
    std::string wave = (dir / "out.wav").string();
    std::ofstream((dir / "alsoft.conf").string()) << "[general]\ndrivers=wave\nfrequency=" << kRate
                                                  << "\n[wave]\nfile=" << wave << "\n";
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
    return wave;
}();

engine::AudioClipPtr clickTrack(double seconds) {
    auto clip = std::make_shared<engine::AudioClip>("clicks", static_cast<float>(seconds), kRate, 1);
    std::vector<float> s(static_cast<size_t>(seconds * kRate), 0.0f);
    for (size_t at = 0; at < s.size(); at += kRate / 2)
        for (size_t i = 0; i < 240 && at + i < s.size(); ++i) s[at + i] = (i / 12) % 2 ? 0.6f : -0.6f;
    clip->setSamples(std::move(s));
    return clip;
}

std::vector<float> readWave(const std::string& file, int& channels, int* bytesPerSample = nullptr) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) return {};
    channels = info.channels;
    if (bytesPerSample) {
        int sub = info.format & SF_FORMAT_SUBMASK;
        *bytesPerSample = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_PCM_32 ? 4 : sub == SF_FORMAT_PCM_U8 ? 1 : 2;
    }
    std::vector<float> s(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(sf, s.data(), info.frames);
    sf_close(sf);
    return s;
}

struct Reading {
    double steady, clock;
};

double clockAt(const std::vector<Reading>& r, double t) {
    auto it = std::lower_bound(r.begin(), r.end(), t, [](const Reading& a, double v) { return a.steady < v; });
    if (it == r.begin()) return it->clock;
    if (it == r.end()) return r.back().clock;
    auto a = *(it - 1), b = *it;
    return a.clock + (b.clock - a.clock) * (t - a.steady) / (b.steady - a.steady);
}

// Arguments: seconds, pitch x 10000, 1 to play through the time-stretcher (pitch kept), and
// a speed step (x1.008) every that many seconds (0: none).
void FirstSample(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    float pitch = static_cast<float>(state.range(1)) / 10000.0f;
    const bool keepPitch = state.range(2) != 0;
    const double stepEvery = static_cast<double>(state.range(3));
    const float startPitch = pitch;
    for (auto _ : state) {
        std::vector<Reading> readings, sizes;
        double tPlay = 0, tEnd = 0, outputLatency = 0;
        int underruns = 0;
        {
            engine::openal::OpenALAudio audio;
            if (!audio.hasDevice()) {
                state.SkipWithError("the wave writer did not open");
                return;
            }
            auto voice = audio.createVoice();
            voice->setClip(clickTrack(seconds * pitch * (stepEvery > 0 ? 1.3 : 1) + 2));
            voice->setKeepPitch(keepPitch);
            voice->setPitch(pitch);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            tPlay = audio.now();
            voice->play();
            double nextStep = tPlay + stepEvery;
            while (audio.now() < tPlay + seconds) {
                double t = audio.now();
                if (stepEvery > 0 && t >= nextStep) {
                    pitch *= 1.008f;
                    voice->setPitch(pitch);
                    nextStep += stepEvery;
                }
                readings.push_back({t, voice->time()});
                ALCint64SOFT mixed = 0;
                alcGetInteger64vSOFT(alcGetContextsDevice(alcGetCurrentContext()), ALC_DEVICE_CLOCK_SOFT, 1, &mixed);
                sizes.push_back({t, static_cast<double>(mixed) * 1e-9});
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            tEnd = audio.now();
            underruns = audio.underruns();
            ALCint64SOFT latency = 0;
            alcGetInteger64vSOFT(alcGetContextsDevice(alcGetCurrentContext()), ALC_DEVICE_LATENCY_SOFT, 1, &latency);
            outputLatency = static_cast<double>(latency) * 1e-9;
        }
        int ch = 1, bytes = 2;
        auto s = readWave(kWaveFile, ch, &bytes);
        size_t frames = s.size() / static_cast<size_t>(ch);
        // The file's start on the backend's clock: the writer mixes each period when its time has
        // come, so the device's clock (the time of the samples mixed so far, which is the file's
        // length) read at any moment bounds the start from above; the lowest bound is the one
        // read right as a period was mixed.
        double fileStart = tEnd - static_cast<double>(frames) / kRate;
        for (const Reading& r : sizes) fileStart = std::min(fileStart, r.steady - r.clock);
        // A sample is out when the periods mixed ahead of it have played: the device's latency.
        fileStart += outputLatency;
        std::vector<double> at;
        size_t quietSince = 0;
        for (size_t i = 0; i < frames; ++i) {
            if (std::abs(s[i * ch]) > 0.1f) {
                if (at.empty() || i - quietSince > 4800) at.push_back(fileStart + static_cast<double>(i) / kRate);
                quietSince = i;
            }
        }
        if (at.empty()) {
            state.SkipWithError("no click in the wave file");
            return;
        }
        // Only clicks heard while the clock was being read are judged: the clip runs on past the
        // last reading, and a click there would be measured against a clock that stopped.
        std::vector<double> offs;  // per judged click, clock minus its song time (s)
        for (size_t k = 0; k < at.size(); ++k) {
            const bool judged = !readings.empty() && at[k] >= readings.front().steady && at[k] <= readings.back().steady;
            const double off = clockAt(readings, at[k]) - 0.5 * static_cast<double>(k);
            if (std::getenv("BENCH_VERBOSE"))
                std::printf("click %zu at %.4f s: clock off by %.2f ms%s\n", k, at[k], off * 1000, judged ? "" : " (after the last reading: not judged)");
            if (judged) offs.push_back(off);
        }
        if (offs.size() < 3) {
            state.SkipWithError("fewer than three clicks while the clock was read");
            return;
        }
        std::vector<double> absOffs(offs.size());
        for (size_t k = 0; k < offs.size(); ++k) absOffs[k] = std::abs(offs[k]);
        std::sort(absOffs.begin(), absOffs.end());
        const double worst = absOffs.back();
        const double p99 = absOffs[std::min(absOffs.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(absOffs.size())))];
        // Drift: the mean of the last few judged clicks against that of the first few (the very
        // first left out: the clock is still settling on it).
        const size_t n = std::min<size_t>(5, offs.size() / 3);
        double early = 0, late = 0;
        for (size_t k = 1; k <= n; ++k) early += offs[k] / static_cast<double>(n);
        for (size_t k = offs.size() - n; k < offs.size(); ++k) late += offs[k] / static_cast<double>(n);
        double drift = (late - early) * 1000;
        double firstMs = (at[0] - tPlay) * 1000, clockMs = clockAt(readings, at[0]) * 1000;
        state.counters["play_to_first_ms"] = firstMs;
        state.counters["clock_at_first_ms"] = clockMs;
        state.counters["worst_click_ms"] = worst * 1000;
        state.counters["p99_click_ms"] = p99 * 1000;
        state.counters["clicks_judged"] = static_cast<double>(offs.size());
        state.counters["drift_ms"] = drift;
        std::printf("at pitch %.4f%s%s: ", startPitch, stepEvery > 0 ? " raised x1.008 every few seconds" : "",
                    keepPitch ? " through the stretcher" : "");
        std::printf("wave writer: play() to the first sample in the file %.2f ms (the file's sample 0 out at %.3f s "
                    "on the backend clock: the earliest mixing start the device clock allows plus the device's "
                    "latency of %.2f ms); the clock read %.2f ms then; "
                    "over %zu clicks heard while the clock was read (of %zu in the file) the clock at each click's "
                    "moment was off its song time by %.2f ms at p99, %.2f ms at most; drift from its first clicks "
                    "to its last %.2f ms; %d underruns\nwave file: %s\n",
                    firstMs, fileStart, outputLatency * 1000, clockMs, offs.size(), at.size(), p99 * 1000, worst * 1000,
                    drift, underruns,
                    kWaveFile.c_str());
    }
}
BENCHMARK(FirstSample)
    ->Args({6, 10000, 0, 0})
    ->Args({180, 10000, 0, 0})
    ->Args({6, 10000, 1, 0})
    ->Args({6, 10800, 1, 0})
    ->Args({6, 12700, 1, 0})
    ->Args({180, 10000, 1, 0})
    ->Args({180, 10800, 1, 0})
    ->Args({180, 12700, 1, 0})
    ->Args({62, 10000, 0, 2})  // 30 steps: to 1.27
    ->Args({62, 10000, 1, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A five-minute tone streamed from the queue while the loop does a frame's worth of busy work
// 60 times a second; the file must have no silent stretch inside the tone.
void NoGapInFiveMinutes(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        int underruns = 0;
        {
            engine::openal::OpenALAudio audio;
            auto clip = std::make_shared<engine::AudioClip>("tone", static_cast<float>(seconds), kRate, 1);
            std::vector<float> tone(static_cast<size_t>(seconds * kRate));
            for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.4f * std::sin(static_cast<float>(i) * 0.0575f);
            clip->setSamples(std::move(tone));
            auto voice = audio.createVoice();
            voice->setClip(clip);
            voice->play();
            auto start = Clock::now();
            volatile double sink = 0;
            for (int i = 1; voice->isPlaying(); ++i) {
                auto busyUntil = Clock::now() + std::chrono::milliseconds(8);
                while (Clock::now() < busyUntil) sink = sink + std::sqrt(static_cast<double>(i));
                (void)voice->time();
                std::this_thread::sleep_until(start + std::chrono::microseconds(16667LL * i));
            }
            underruns = audio.underruns();
        }
        int ch = 1;
        auto s = readWave(kWaveFile, ch);
        size_t frames = s.size() / static_cast<size_t>(ch);
        size_t first = 0, last = 0;
        for (size_t i = 0; i < frames; ++i)
            if (std::abs(s[i * ch]) > 1e-4f) {
                if (!first) first = i;
                last = i;
            }
        // Longest run of near-silence between the tone's first and last sound (a sine passes 0
        // only for a sample or two).
        size_t run = 0, longest = 0;
        for (size_t i = first; i <= last; ++i) {
            run = std::abs(s[i * ch]) < 1e-4f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        state.counters["longest_gap_ms"] = 1000.0 * static_cast<double>(longest) / kRate;
        state.counters["underruns"] = underruns;
        std::printf("%.0f s tone through the queue: sounding %.3f s of the file, longest quiet stretch inside it "
                    "%.3f ms, queue underruns %d\n",
                    seconds, static_cast<double>(last - first) / kRate, 1000.0 * static_cast<double>(longest) / kRate,
                    underruns);
    }
}
BENCHMARK(NoGapInFiveMinutes)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
