// One engine frame with 2,000 objects each carrying one per-frame behaviour, 200 running routines
// (half waiting on frames, half on game time) and 200 running tweens (endless moves and value
// tweens). Goal: under 100 µs per frame. The drawn variant gives each of the 2,000 objects a
// sprite renderer (five sorting orders), so the frame builds a draw list of 2,000 items and hands
// it to the headless renderer: the difference is the cost of drawing, whose goal is at most a fifth
// of the frame. The argument is how many of the objects turn every frame (none, a tenth, all): a
// drawing that did not change is kept from the frame before, so the cost follows what moved.
#include <benchmark/benchmark.h>

#include <vector>

#include "HeadlessBench.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/World.h"

namespace {

struct Spinner : engine::Behaviour {
    float angle = 0;
    bool turns = false;  // its object, and so its sprite, too
    void onUpdate() override {
        angle += 90.0f * engine::Time::deltaTime();
        if (turns) transform().setRotation(angle);
    }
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

void runFrames(benchmark::State& state, bool drawn) {
    engine::World world;
    const engine::Sprite picture("piece", {1, 1});
    const int64_t turning = state.range(0);
    for (int i = 0; i < 2000; ++i) {
        auto& o = world.createObject("piece");
        o.transform().setPosition({static_cast<float>(i), 0, 0});
        o.addComponent<Spinner>().turns = i < turning;
        if (drawn) {
            auto& r = o.addComponent<engine::SpriteRenderer>();
            r.sprite = picture;
            r.sortingOrder = i % 5;
        }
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
    state.counters["drawItems"] = static_cast<double>(world.drawList()->items.size());
    state.counters["turning"] = static_cast<double>(turning);
    benchmark::DoNotOptimize(sink);
}

void BM_EngineFrame(benchmark::State& state) { runFrames(state, false); }
void BM_EngineFrameDrawn(benchmark::State& state) { runFrames(state, true); }
// The draw list alone, from 2,000 sprite renderers of which the argument's number moved since the
// last list (the moves included).
void BM_DrawList(benchmark::State& state) {
    engine::World world;
    const engine::Sprite picture("piece", {1, 1});
    std::vector<engine::Transform*> pieces;
    for (int i = 0; i < 2000; ++i) {
        auto& o = world.createObject("piece");
        o.transform().setPosition({static_cast<float>(i), 0, 0});
        auto& r = o.addComponent<engine::SpriteRenderer>();
        r.sprite = picture;
        r.sortingOrder = i % 5;
        pieces.push_back(&o.transform());
    }
    world.step(1.0f / 60);
    const auto moved = static_cast<size_t>(state.range(0));
    float y = 0;
    for (auto _ : state) {
        y += 0.01f;
        for (size_t i = 0; i < moved; ++i) pieces[i]->setPosition({static_cast<float>(i), y, 0});
        benchmark::DoNotOptimize(world.drawList()->items.data());
    }
}
BENCHMARK(BM_DrawList)->ArgName("moved")->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame)->ArgName("turning")->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameDrawn)->ArgName("turning")->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
