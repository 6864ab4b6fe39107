// An endless run by the autopilot, song after song. Goals, printed as counters, never asserted:
//   BM_EndlessRun/600: a 10-minute run (--seconds 600) ends only when the 600 s are up (timed_out
//     1) with at least 99% of its coins within 22.5 ms of their beats (within22_share);
//     frame_ratio_m9_m1, the median frame (logic and physics) of minute 9 of song time over that of
//     minute 1, within 1.2; frame_median_us_mN lists every minute.
//   peak_rss_ratio: the 600 s run's peak memory over a 60 s run's (each run in a child process of
//     its own, so one's high-water mark does not hide the other's), at most 1.2.
//   songs_retried / songs_crowded: songs whose road needed another try to keep clear of the road
//     still standing, and songs laid meeting it (goal 0).
//   BM_EndlessWindow/180: 3 minutes in a 540 x 960 window (needs a display: xvfb-run), every frame
//     drawn; over_16ms counts frames after the first over 16.7 ms (goal 0), max_ms the worst.
// The seed is fixed (random.seed 7, or BENCH_SEED), so a run's songs and roads are the same again.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "HeadlessBench.h"
#include "autoplay/LevelRun.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/sdl/SdlWindow.h"
#include "music/SoundManager.h"
#include "track/RoadStream.h"

namespace {

using bench::TempDataFolder;
using Clock = std::chrono::steady_clock;

std::string seed() {
    const char* s = std::getenv("BENCH_SEED");
    return s ? s : "7";
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct EndlessFigures {
    RunResult run;
    std::array<std::vector<double>, 10> frameUsByMinute;  // song-time minutes 1..10
    int songs = 0, laid = 0, removed = 0, mostStanding = 0, retried = 0, crowded = 0;
};

// One endless run of `seconds` of song on `platform`, its frames timed by song-time minute.
EndlessFigures playEndless(float seconds, engine::Platform& platform) {
    EndlessFigures f;
    LevelRunOptions o;
    o.startup = false;
    o.endless = true;
    o.maxSongSeconds = seconds;
    auto start = std::make_shared<Clock::time_point>();
    o.pilotOverride = [start](engine::World&, engine::PointerScript&) {
        *start = Clock::now();
        return false;
    };
    o.afterFrame = [start, &f](engine::World& world) {
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - *start).count();
        RoadStream* stream = RoadStream::of(world);
        SoundManager* sound = SoundManager::of(world);
        if (!stream || !sound || !sound->GetMusic()) return true;
        const double runTime = stream->runSeconds(sound->GetMusic()->time());
        const size_t minute = std::min<size_t>(9, static_cast<size_t>(runTime / 60));
        f.frameUsByMinute[minute].push_back(us);
        f.songs = stream->songsStarted();
        f.laid = stream->piecesLaid();
        f.removed = stream->piecesRemoved();
        f.mostStanding = std::max(f.mostStanding, stream->piecesStanding());
        f.retried = stream->retriedSongs();
        f.crowded = stream->crowdedSongs();
        return true;
    };
    f.run = runLevel(o, platform);
    return f;
}

// Peak resident memory (kB) of an endless run of `seconds`, played in a child process.
long childPeakKb(float seconds) {
    const pid_t pid = fork();
    if (pid == 0) {
        TempDataFolder data;
        engine::Platform* platform = engine::currentPlatform();
        if (platform) playEndless(seconds, *platform);
        _exit(platform ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

void BM_EndlessRun(benchmark::State& state) {
    const float seconds = static_cast<float>(state.range(0));
    engine::log::setStderrEnabled(false);
    engine::Settings::get().set("random.seed", seed());
    EndlessFigures f;
    for (auto _ : state) {
        TempDataFolder data;
        f = playEndless(seconds, *engine::currentPlatform());
    }
    const long peak = childPeakKb(seconds), peak60 = childPeakKb(60);
    engine::log::setStderrEnabled(true);
    const RunResult& r = f.run;
    state.counters["timed_out"] = r.outcome == RunOutcome::TimedOut ? 1 : 0;
    state.counters["song_s"] = r.songTime;
    state.counters["songs"] = f.songs;
    state.counters["coins"] = r.coins;
    state.counters["beats_passed"] = r.beats;
    state.counters["within22_share"] = r.coins ? static_cast<double>(r.timing.within22) / r.coins : 0;
    state.counters["releases"] = r.releases.count;
    state.counters["pieces_laid"] = f.laid;
    state.counters["pieces_removed"] = f.removed;
    state.counters["most_standing"] = f.mostStanding;
    // Songs whose road kept clear of the road standing only at a later try, and ones no try did.
    state.counters["songs_retried"] = f.retried;
    state.counters["songs_crowded"] = f.crowded;
    state.counters["frames"] = static_cast<double>(r.frames);
    for (size_t m = 0; m < f.frameUsByMinute.size(); ++m)
        if (!f.frameUsByMinute[m].empty())
            state.counters["frame_median_us_m" + std::to_string(m + 1)] = median(f.frameUsByMinute[m]);
    if (!f.frameUsByMinute[0].empty() && !f.frameUsByMinute[8].empty())
        state.counters["frame_ratio_m9_m1"] = median(f.frameUsByMinute[8]) / median(f.frameUsByMinute[0]);
    state.counters["peak_rss_mb"] = static_cast<double>(peak) / 1024.0;
    state.counters["peak_rss_60s_mb"] = static_cast<double>(peak60) / 1024.0;
    if (peak > 0 && peak60 > 0) state.counters["peak_rss_ratio"] = static_cast<double>(peak) / static_cast<double>(peak60);
}
BENCHMARK(BM_EndlessRun)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

// The headless platform's frames (equal, no waiting), each drawn in a window.
struct WindowPaint : engine::Renderer {
    engine::sdl::SdlWindow& window;
    explicit WindowPaint(engine::sdl::SdlWindow& w) : window(w) {}
    void paint(const std::shared_ptr<const engine::DrawList>& list) override { window.present(*list); }
    const char* name() const override { return "window"; }
};

void BM_EndlessWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    engine::sdl::WindowOptions wo;
    wo.vsync = false;
    wo.assetsFolder = engine::paths::assetsFolder();
    std::string why;
    auto window = engine::sdl::SdlWindow::open(wo, why);
    if (!window) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::unique_ptr<engine::Platform> platform = app::headlessPlatform();
    platform->renderer = std::make_unique<WindowPaint>(*window);
    engine::log::setStderrEnabled(false);
    engine::Settings::get().set("random.seed", seed());
    EndlessFigures f;
    for (auto _ : state) {
        TempDataFolder data;
        f = playEndless(static_cast<float>(state.range(0)), *platform);
    }
    engine::log::setStderrEnabled(true);
    std::vector<double> ms;
    for (const auto& minute : f.frameUsByMinute)
        for (double us : minute) ms.push_back(us / 1000);
    state.counters["timed_out"] = f.run.outcome == RunOutcome::TimedOut ? 1 : 0;
    state.counters["song_s"] = f.run.songTime;
    state.counters["songs"] = f.songs;
    state.counters["over_16ms"] = ms.empty() ? 0 : static_cast<double>(std::count_if(ms.begin() + 1, ms.end(), [](double x) { return x > 16.7; }));
    state.counters["max_ms"] = ms.size() > 1 ? *std::max_element(ms.begin() + 1, ms.end()) : 0;
    state.counters["median_ms"] = median(ms);
}
BENCHMARK(BM_EndlessWindow)->Arg(180)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

