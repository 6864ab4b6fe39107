#include "engine/Random.h"

#include <random>

#include "engine/Settings.h"

namespace engine {

void Random::seedFromSettings(const Settings& s) {
    const char* key = "random.seed";
    if (s.has(key)) {
        seed(static_cast<uint64_t>(s.getInt(key, 0)));
        return;
    }
    std::random_device rd;
    seed((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

void Random::seed(uint64_t value) {
    state_ = value;
    initialSeed_ = value;
}

// SplitMix64: tiny state, good spread even from small seeds, and the same sequence on every
// platform (the standard distributions are not specified bit for bit).
uint64_t Random::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int Random::range(int n) {
    if (n <= 0) return 0;
    // Rejection keeps every value equally likely.
    const uint64_t bound = static_cast<uint64_t>(n);
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    uint64_t x;
    do x = next();
    while (x >= limit);
    return static_cast<int>(x % bound);
}

}  // namespace engine
