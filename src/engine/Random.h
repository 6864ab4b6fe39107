// A world's random source (World::random()). Seeded from the setting `random.seed` when it is
// given (so a run can be replayed), otherwise from the system's entropy.
#pragma once
#include <cstdint>

namespace engine {

class Settings;

class Random {
public:
    explicit Random(uint64_t seed) { this->seed(seed); }

    void seed(uint64_t value);

    // Seeds from the setting `random.seed` when it is given, else from the system's entropy.
    void seedFromSettings(const Settings& settings);

    // The value it was last seeded with: what a replay of the run seeds it with again.
    uint64_t initialSeed() const { return initialSeed_; }

    // Uniform in [0, n); 0 when n <= 0.
    int range(int n);

private:
    uint64_t next();
    uint64_t state_ = 0;
    uint64_t initialSeed_ = 0;
};

}  // namespace engine
