// The song clock on OpenAL's null driver, in real time: how smoothly it moves frame to frame
// against the steady clock (and how the raw AL_SEC_OFFSET moves), and how far it drifts over a
// three-minute song. Also how soon a three-minute OGG song is ready to play. Figures are printed.
//   ALSOFT_DRIVERS=null build/bench_audio_clock [--benchmark_filter=Jitter]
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
#include <thread>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/openal/OpenALAudio.h"

namespace {

using Clock = std::chrono::steady_clock;

// The null driver unless the caller chose a driver.
const bool kDriverChosen = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

engine::AudioClipPtr clickTrack(double seconds, int rate = 48000) {
    auto clip = std::make_shared<engine::AudioClip>("clicks", static_cast<float>(seconds), rate, 1);
    std::vector<float> s(static_cast<size_t>(seconds * rate), 0.0f);
    for (size_t at = 0; at < s.size(); at += static_cast<size_t>(rate / 2))
        for (size_t i = 0; i < 300 && at + i < s.size(); ++i) s[at + i] = 0.5f * std::sin(static_cast<float>(i) * 0.3f);
    clip->setSamples(std::move(s));
    return clip;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// Frames at 60 a second for `seconds`: each frame reads the voice's clock (and a raw source's
// AL_SEC_OFFSET) and compares the move since the last frame with the steady clock's x pitch.
// Arguments: seconds, pitch x 10000, and 1 to play through the time-stretcher (pitch kept).
void ClockJitter(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    const float pitch = static_cast<float>(state.range(1)) / 10000.0f;
    const bool keepPitch = state.range(2) != 0;
    for (auto _ : state) {
        engine::openal::OpenALAudio audio;
        if (!audio.hasDevice()) {
            state.SkipWithError("no OpenAL device (ALSOFT_DRIVERS=null?)");
            return;
        }
        auto clip = clickTrack(seconds * pitch + 5);
        auto voice = audio.createVoice();
        voice->setClip(clip);
        voice->setKeepPitch(keepPitch);
        voice->setPitch(pitch);
        // The same clip on a bare source: the offset as the device reports it.
        ALuint raw = 0, buffer = 0;
        alGenSources(1, &raw);
        alGenBuffers(1, &buffer);
        std::vector<float> ten(clip->samples().begin(), clip->samples().begin() + 48000 * 10);
        alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, ten.data(), static_cast<ALsizei>(ten.size() * sizeof(float)), 48000);
        alSourcei(raw, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(raw, AL_LOOPING, AL_TRUE);
        alSourcef(raw, AL_PITCH, pitch);
        alSourcef(raw, AL_GAIN, 0);
        voice->play();
        alSourcePlay(raw);
        std::vector<double> err, rawErr;
        auto start = Clock::now(), prevT = start;
        double prev = voice->time(), prevRaw = 0;
        double firstDev = 0, lastDev = 0;
        for (int i = 1; i <= static_cast<int>(seconds * 60); ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667LL * i));
            auto t = Clock::now();
            double v = voice->time();
            ALfloat off = 0;
            alGetSourcef(raw, AL_SEC_OFFSET, &off);
            double ideal = std::chrono::duration<double>(t - prevT).count() * pitch;
            double since = std::chrono::duration<double>(t - start).count();
            if (since > 1) {
                err.push_back(std::abs((v - prev) - ideal) * 1000);
                double rawMove = off - prevRaw;
                if (rawMove < -1) rawMove += 10;  // the raw source looped
                rawErr.push_back(std::abs(rawMove - ideal) * 1000);
                double dev = (v - since * pitch) * 1000;
                if (err.size() == 1) firstDev = dev;
                lastDev = dev;
            }
            prev = v;
            prevRaw = off;
            prevT = t;
        }
        alSourceStop(raw);
        alDeleteSources(1, &raw);
        alDeleteBuffers(1, &buffer);
        state.counters["p99_ms"] = percentile(err, 0.99);
        state.counters["max_ms"] = percentile(err, 1.0);
        state.counters["raw_p99_ms"] = percentile(rawErr, 0.99);
        state.counters["drift_ms"] = lastDev - firstDev;
        state.counters["underruns"] = audio.underruns();
        std::printf("clock over %.0f s at pitch %.4f%s: frame-to-frame error p50 %.3f ms, p99 %.3f ms, max %.3f ms; "
                    "raw AL_SEC_OFFSET p99 %.2f ms; clock against the steady clock from second 1 to the end %.3f ms (the device's own rate); %d underruns\n",
                    seconds, pitch, keepPitch ? " through the stretcher" : "", percentile(err, 0.5), percentile(err, 0.99), percentile(err, 1.0),
                    percentile(rawErr, 0.99), lastDev - firstDev, audio.underruns());
    }
}
// Four speed steps as a pitch change; then the stretcher at no speed-up, 10 steps and 30 steps.
BENCHMARK(ClockJitter)
    ->Args({20, 10324, 0})
    ->Args({180, 10324, 0})
    ->Args({20, 10000, 1})
    ->Args({20, 10800, 1})
    ->Args({20, 12700, 1})
    ->Args({180, 10000, 1})
    ->Args({180, 10800, 1})
    ->Args({180, 12700, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A three-minute OGG song: from opening the file to the voice playing its first buffers, as a
// level's scene load does it (the song is read from its file as it plays).
void OggSongReady(benchmark::State& state) {
    std::string file = (std::filesystem::temp_directory_path() / "beatsling-bench-song.ogg").string();
    {
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
        std::vector<float> block(48000 * 2);
        for (int sec = 0; sec < 180; ++sec) {
            for (size_t i = 0; i < 48000; ++i)
                block[i * 2] = block[i * 2 + 1] = 0.3f * std::sin(static_cast<float>(sec * 48000 + i) * 0.05f);
            sf_writef_float(sf, block.data(), 48000);
        }
        sf_close(sf);
    }
    engine::openal::OpenALAudio audio;
    auto voice = audio.createVoice();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto clip = engine::AudioClip::fromFile(file);
        voice->setClip(clip);
        voice->play();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        voice->stop();
    }
    std::printf("3-minute OGG song ready to play: median %.2f ms, worst %.2f ms over %zu loads\n", percentile(ms, 0.5),
                percentile(ms, 1.0), ms.size());
    std::filesystem::remove(file);
}
BENCHMARK(OggSongReady)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
