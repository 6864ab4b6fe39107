// The game's one random source. Seeded from the setting `random.seed` when it is given (so a run
// can be replayed), otherwise from the system's entropy.
#pragma once
#include <cstdint>

namespace engine {

class Random {
public:
    static Random& get();

    explicit Random(uint64_t seed) { this->seed(seed); }

    void seed(uint64_t value);

    // Seeds from the setting `random.seed` when it is given, else from the system's entropy.
    // get() does this on first use; startup() again, after the command line has set its values.
    void seedFromSettings();

    // Uniform in [0, n); 0 when n <= 0.
    int range(int n);

private:
    uint64_t next();
    uint64_t state_ = 0;
};

}  // namespace engine
