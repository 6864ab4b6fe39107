// One engine frame with 2,000 objects each carrying one per-frame behaviour, 200 running routines
// (half waiting on frames, half on game time) and 200 running tweens (endless moves and value
// tweens). Goal: under 100 µs per frame.
#include <benchmark/benchmark.h>

#include "engine/Tween.h"
#include "engine/World.h"

namespace {

struct Spinner : engine::Behaviour {
    float angle = 0;
    void onUpdate() override { angle += 90.0f * engine::Time::deltaTime(); }
};

struct Ticker : engine::Behaviour {
    int ticks = 0;
};

engine::Routine everyFrame(int& counter) {
    while (true) {
        ++counter;
        co_await engine::NextFrame();
    }
}

engine::Routine everyTenthSecond(int& counter) {
    while (true) {
        ++counter;
        co_await engine::Wait(0.1f);
    }
}

void BM_EngineFrame(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 2000; ++i) {
        auto& o = world.createObject("piece");
        o.transform().setPosition({static_cast<float>(i), 0, 0});
        o.addComponent<Spinner>();
    }
    for (int i = 0; i < 200; ++i) {
        auto& t = world.createObject("ticker").addComponent<Ticker>();
        t.startRoutine(i % 2 ? everyFrame(t.ticks) : everyTenthSecond(t.ticks));
    }
    float sink = 0;
    for (int i = 0; i < 200; ++i) {
        auto& o = world.createObject("tweened");
        if (i % 2)
            engine::tweens().move(o.transform(), {static_cast<float>(i), 5, 0}, 1.5f).loops(-1, engine::LoopType::PingPong);
        else
            engine::tweens().value(o, 0.0f, 1.0f, 2.0f, [&sink](float v) { sink += v; }).loops(-1);
    }
    world.step(1.0f / 60);  // starts
    for (auto _ : state) world.step(1.0f / 60);
    state.counters["objects"] = static_cast<double>(world.objectCount());
    state.counters["routines"] = static_cast<double>(world.routines().count());
    state.counters["tweens"] = static_cast<double>(engine::tweens().activeCount());
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
