// One preference write: a committed transaction on the WAL store, as the run controller makes on
// every coin. Goal: under 50 µs median. Besides Google Benchmark's mean, the median of single
// timed writes is printed as the counter median_us, with p99_us and max_us.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessBench.h"
#include "engine/PreferenceStore.h"

namespace {

struct TempStore {
    std::filesystem::path folder;
    engine::PreferenceStore store;
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "beatsling-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        folder = pattern;
        store.open((folder / engine::PreferenceStore::kFileName).string());
    }
    ~TempStore() {
        store.close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Median, 99th percentile and worst single write. Checkpoints run on the store's own thread; only
// a loop like this one, writing without a pause, outruns it and makes the writer checkpoint
// itself now and then (the worst figure).
void reportSpread(benchmark::State& state, std::vector<double>& ns) {
    if (ns.empty()) return;
    std::sort(ns.begin(), ns.end());
    state.counters["median_us"] = ns[ns.size() / 2] / 1000.0;
    state.counters["p99_us"] = ns[ns.size() * 99 / 100] / 1000.0;
    state.counters["max_us"] = ns.back() / 1000.0;
}

void BM_PreferenceWriteInt(benchmark::State& state) {
    TempStore t;
    std::vector<double> ns;
    int64_t coins = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        t.store.setInt("coinSave", ++coins);
        ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    reportSpread(state, ns);
}
BENCHMARK(BM_PreferenceWriteInt)->Unit(benchmark::kMicrosecond);

// A new key each time (the store grows, as with first_win_level_N and levelUnlock_N).
void BM_PreferenceWriteNewKey(benchmark::State& state) {
    TempStore t;
    std::vector<double> ns;
    int level = 0;
    for (auto _ : state) {
        std::string key = "levelUnlock_" + std::to_string(++level);
        auto start = std::chrono::steady_clock::now();
        t.store.setInt(key, 1);
        ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    reportSpread(state, ns);
}
BENCHMARK(BM_PreferenceWriteNewKey)->Unit(benchmark::kMicrosecond);

void BM_PreferenceWriteString(benchmark::State& state) {
    TempStore t;
    std::vector<double> ns;
    std::string record(400, 'x');  // about the size of the car ownership record
    uint8_t n = 0;
    for (auto _ : state) {
        record[0] = static_cast<char>('a' + ++n % 26);  // an unchanged value would cost nothing to write
        auto start = std::chrono::steady_clock::now();
        t.store.setString("CarData", record);
        ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    reportSpread(state, ns);
}
BENCHMARK(BM_PreferenceWriteString)->Unit(benchmark::kMicrosecond);

void BM_PreferenceRead(benchmark::State& state) {
    TempStore t;
    t.store.setInt("coinSave", 5);
    for (auto _ : state) benchmark::DoNotOptimize(t.store.getInt("coinSave"));
}
BENCHMARK(BM_PreferenceRead)->Unit(benchmark::kMicrosecond);

}  // namespace
