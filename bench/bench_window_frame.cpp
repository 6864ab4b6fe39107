// The level scene in a 540 x 960 window (needs a display: run under xvfb-run, where SDL draws with
// OpenGL on the llvmpipe software rasteriser). Goals: a frame (logic, physics, drawing and
// present) under 4 ms median and 8 ms p99; start to the first frame under 300 ms; peak memory while
// playing the longest level under 150 MB. Printed as counters, never asserted:
//   frame_median_ms, frame_p99_ms   level 1 by the autopilot, every frame stepped 1/60 s and drawn
//   paint_median_ms                  the drawing and present alone
//   first_frame_ms                   window opened, scene loaded and built, first frame shown
//   peak_rss_mb                      the process's high-water mark after the longest level
//   quads / batches / culled per frame: what the painter sent and skipped
// A second benchmark plays whole runs of levels 1, 8 and 12 for their start and end frames.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "HeadlessBench.h"
#include "autoplay/LevelRun.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "run/GameManager.h"
#include "engine/sdl/SdlWindow.h"
#include "track/MusicDataList.h"

namespace {

using bench::TempDataFolder;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(v.size())));
    return v[i];
}

double peakRssMb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// The level with the longest song, by its last beat.
int longestLevel() {
    auto list = MusicDataList::load();
    int best = 1;
    float longest = 0;
    for (size_t i = 0; list && i < list->entries.size(); ++i) {
        const auto& lines = list->entries[i].musicTimeLines;
        if (!lines.empty() && lines.back().timeline > longest) {
            longest = lines.back().timeline;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

// A window and the window's platform with equal frames and no waiting for the display: a frame
// starts at its events and ends with its picture shown; each frame's time and the painter's
// figures are kept while `record` is on.
struct TimedWindow {
    Clock::time_point opened = Clock::now();
    std::unique_ptr<engine::sdl::SdlWindow> window;
    std::unique_ptr<engine::Platform> platform;
    double firstFrame = -1;  // ms from opening to the first frame shown
    std::vector<double> frames, paints;
    // What each frame made that a later frame could have reused: texts rendered, font sizes
    // opened, pictures rasterised.
    struct Made {
        uint64_t texts = 0, fonts = 0, pictures = 0;
    };
    std::vector<Made> made;
    Made madeBefore;
    double quads = 0, batches = 0, culled = 0;
    bool record = false;
    Clock::time_point frameStart;

    struct TimedInput : engine::InputPump {
        TimedWindow& owner;
        explicit TimedInput(TimedWindow& o) : owner(o) {}
        void pump(engine::World& world) override {
            owner.frameStart = Clock::now();
            owner.madeBefore = owner.madeSoFar();
            owner.window->pumpEvents(world);
        }
    };
    struct TimedPaint : engine::Renderer {
        TimedWindow& owner;
        explicit TimedPaint(TimedWindow& o) : owner(o) {}
        void paint(const std::shared_ptr<const engine::DrawList>& list) override { owner.paint(*list); }
        bool preparesScenes() const override { return true; }
        void prepare(const engine::DrawList& first) override { owner.window->prepare(first); }
        const char* name() const override { return "window (timed)"; }
    };

    // Empty `why` and a window, or the reason there is none.
    explicit TimedWindow(std::string& why) {
        engine::sdl::WindowOptions wo;
        wo.vsync = false;
        wo.assetsFolder = engine::paths::assetsFolder();
        window = engine::sdl::SdlWindow::open(wo, why);
        if (!window) return;
        platform = app::headlessPlatform();
        platform->input = std::make_unique<TimedInput>(*this);
        platform->renderer = std::make_unique<TimedPaint>(*this);
    }

    Made madeSoFar() {
        auto& painter = window->painter();
        return {painter.texts().rendered(), painter.texts().fontsOpened(), painter.textures().rasterisedInPlay()};
    }

    void paint(const engine::DrawList& list) {
        auto t1 = Clock::now();
        window->present(list);
        if (firstFrame < 0) firstFrame = msSince(opened);
        if (!record) return;
        frames.push_back(msSince(frameStart));
        paints.push_back(msSince(t1));
        const Made now = madeSoFar();
        made.push_back({now.texts - madeBefore.texts, now.fonts - madeBefore.fonts, now.pictures - madeBefore.pictures});
        const auto& st = window->painter().stats();
        quads += st.quads;
        batches += st.batches;
        culled += st.culled;
    }

    RunResult play(int level, bool recorded, std::function<bool(engine::World&)> afterFrame = {}) {
        record = recorded;
        LevelRunOptions run;
        run.startup = false;
        run.level = level;
        run.afterFrame = std::move(afterFrame);
        return runLevel(run, *platform);
    }
};

void BM_WindowLevelScene(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    TempDataFolder data;
    engine::log::setStderrEnabled(false);
    engine::Screen::setSize(540, 960);
    for (auto _ : state) {
        std::string why;
        TimedWindow w(why);
        if (!w.window) {
            state.SkipWithError(why.c_str());
            return;
        }
        RunResult s = w.play(1, true);
        w.play(longestLevel(), false);
        const auto& frames = w.frames;
        state.counters["frame_median_ms"] = percentile(frames, 50);
        state.counters["frame_p99_ms"] = percentile(frames, 99);
        state.counters["paint_median_ms"] = percentile(w.paints, 50);
        state.counters["first_frame_ms"] = w.firstFrame;
        state.counters["peak_rss_mb"] = peakRssMb();
        state.counters["longest_level"] = longestLevel();
        state.counters["level1_won"] = s.outcome == RunOutcome::Won ? 1 : 0;
        state.counters["frames"] = static_cast<double>(frames.size());
        const double n = std::max<double>(1, static_cast<double>(frames.size()));
        state.counters["quads_per_frame"] = w.quads / n;
        state.counters["batches_per_frame"] = w.batches / n;
        state.counters["culled_per_frame"] = w.culled / n;
    }
}
BENCHMARK(BM_WindowLevelScene)->Iterations(1)->Unit(benchmark::kMillisecond);

// A whole run of one level in the window, as `play --autoplay` plays it, for the hitches a
// median hides: a scene's start and end. Goals: no frame over 16.7 ms after the first, and the
// worst frame within 2x the p99.
//   first_frame_ms     the first frame's own work (events, steps, drawing, present)
//   end_frame_ms       the worst frame from the run's end (finish or crash) to the result panel
//   over_16ms          frames after the first that took longer than 16.7 ms
//   max_ms, p99_ms     over the frames after the first
//   rasterised_in_play pictures the window had to rasterise after the scene's first frame
void BM_WindowWholeRun(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    TempDataFolder data;
    engine::log::setStderrEnabled(false);
    engine::Screen::setSize(540, 960);
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string why;
        TimedWindow w(why);
        if (!w.window) {
            state.SkipWithError(why.c_str());
            return;
        }
        size_t endedAt = 0;  // frames recorded before the run's end
        RunResult s = w.play(level, true, [&](engine::World& world) {
            GameManager* run = GameManager::of(world);
            if (endedAt == 0 && run && run->endGame()) endedAt = w.frames.size();
            return true;
        });
        const auto& frames = w.frames;
        if (frames.empty()) {
            state.SkipWithError("no frame was shown");
            return;
        }
        std::vector<double> afterFirst(frames.begin() + 1, frames.end());
        // BENCH_SLOW_FRAMES=1 lists every frame over 8 ms, with its painting and what it made, to
        // tell a hitch of ours (at a scene's start or end, or at one moment of every run) from the
        // machine being busy elsewhere.
        if (std::getenv("BENCH_SLOW_FRAMES"))
            for (size_t i = 0; i < frames.size(); ++i)
                if (frames[i] > 8)
                    std::fprintf(stderr, "level %d frame %zu of %zu (the run ended at %zu): %.2f ms (paint %.2f ms; made %llu texts, %llu fonts, %llu pictures)\n",
                                 level, i, frames.size(), endedAt, frames[i], w.paints[i],
                                 static_cast<unsigned long long>(w.made[i].texts), static_cast<unsigned long long>(w.made[i].fonts),
                                 static_cast<unsigned long long>(w.made[i].pictures));
        double endFrame = 0;
        for (size_t i = endedAt ? endedAt - 1 : frames.size(); i < frames.size(); ++i) endFrame = std::max(endFrame, frames[i]);
        state.counters["first_frame_ms"] = frames.front();
        state.counters["end_frame_ms"] = endFrame;
        state.counters["over_16ms"] =
            static_cast<double>(std::count_if(afterFirst.begin(), afterFirst.end(), [](double ms) { return ms > 16.7; }));
        state.counters["max_ms"] = afterFirst.empty() ? 0 : *std::max_element(afterFirst.begin(), afterFirst.end());
        state.counters["p99_ms"] = percentile(afterFirst, 99);
        state.counters["median_ms"] = percentile(afterFirst, 50);
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["won"] = s.outcome == RunOutcome::Won ? 1 : 0;
        state.counters["rasterised_in_play"] = static_cast<double>(w.window->painter().textures().rasterisedInPlay());
    }
}
BENCHMARK(BM_WindowWholeRun)->Arg(1)->Arg(8)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
