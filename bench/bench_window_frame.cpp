// The level scene in a 540 x 960 window (needs a display: run under xvfb-run, where SDL draws with
// OpenGL on the llvmpipe software rasteriser). Goals: a frame (logic, physics, drawing and
// present) under 4 ms median and 8 ms p99; start to the first frame under 300 ms; peak memory while
// playing the longest level under 150 MB. Printed as counters, never asserted:
//   frame_median_ms, frame_p99_ms   level 1 by the autopilot, every frame stepped 1/60 s and drawn
//   paint_median_ms                  the drawing and present alone
//   first_frame_ms                   window opened, scene loaded and built, first frame shown
//   peak_rss_mb                      the process's high-water mark after the longest level
//   quads / batches / culled per frame: what the painter sent and skipped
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

void BM_WindowLevelScene(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    TempDataFolder data;
    engine::log::setStderrEnabled(false);
    engine::Screen::setSize(540, 960);
    for (auto _ : state) {
        const auto start = Clock::now();
        engine::sdl::WindowOptions wo;
        wo.vsync = false;
        wo.assetsFolder = engine::paths::assetsFolder();
        std::string why;
        auto window = engine::sdl::SdlWindow::open(wo, why);
        if (!window) {
            state.SkipWithError(why.c_str());
            return;
        }
        double firstFrame = -1;
        std::vector<double> frames, paints;
        double quads = 0, batches = 0, culled = 0;
        bool record = false;
        // The window's platform with equal frames and no waiting for the display: a frame starts
        // at its events and ends with its picture shown.
        Clock::time_point frameStart;
        struct TimedInput : engine::InputPump {
            engine::sdl::SdlWindow& window;
            Clock::time_point& frameStart;
            TimedInput(engine::sdl::SdlWindow& w, Clock::time_point& t) : window(w), frameStart(t) {}
            void pump(engine::World& world) override {
                frameStart = Clock::now();
                window.pumpEvents(world);
            }
        };
        struct TimedPaint : engine::Renderer {
            std::function<void(const engine::DrawList&)> paintAndRecord;
            void paint(const std::shared_ptr<const engine::DrawList>& list) override { paintAndRecord(*list); }
            const char* name() const override { return "window (timed)"; }
        };
        auto paint = std::make_unique<TimedPaint>();
        paint->paintAndRecord = [&](const engine::DrawList& list) {
            auto t1 = Clock::now();
            window->present(list);
            if (firstFrame < 0) firstFrame = msSince(start);
            if (!record) return;
            frames.push_back(msSince(frameStart));
            paints.push_back(msSince(t1));
            const auto& st = window->painter().stats();
            quads += st.quads;
            batches += st.batches;
            culled += st.culled;
        };
        std::unique_ptr<engine::Platform> platform = app::headlessPlatform();
        platform->input = std::make_unique<TimedInput>(*window, frameStart);
        platform->renderer = std::move(paint);
        auto play = [&](int level, bool recorded) {
            record = recorded;
            LevelRunOptions run;
            run.startup = false;
            run.level = level;
            return runLevel(run, *platform);
        };
        RunResult s = play(1, true);
        play(longestLevel(), false);
        state.counters["frame_median_ms"] = percentile(frames, 50);
        state.counters["frame_p99_ms"] = percentile(frames, 99);
        state.counters["paint_median_ms"] = percentile(paints, 50);
        state.counters["first_frame_ms"] = firstFrame;
        state.counters["peak_rss_mb"] = peakRssMb();
        state.counters["longest_level"] = longestLevel();
        state.counters["level1_won"] = s.outcome == RunOutcome::Won ? 1 : 0;
        state.counters["frames"] = static_cast<double>(frames.size());
        const double n = std::max<double>(1, static_cast<double>(frames.size()));
        state.counters["quads_per_frame"] = quads / n;
        state.counters["batches_per_frame"] = batches / n;
        state.counters["culled_per_frame"] = culled / n;
    }
}
BENCHMARK(BM_WindowLevelScene)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
