// The game's sound effects as the synthesiser makes them: each one's file name (under the build's
// assets/Sounds/), its length, and the loudness it is brought to (RMS in dB below full scale).
// The synthesiser and the test of its output both read this table.
#pragma once
#include <array>
#include <string_view>

namespace sfx {

constexpr int kRate = 44100;

struct EffectRecipe {
    std::string_view name;
    double seconds;
    double rmsDb;  // loudness over the whole clip
    bool loops;    // its end runs seamlessly into its start
};

inline constexpr std::array<EffectRecipe, 11> kEffects{{
    {"drift", 1.0, -20, true},      // tyre squeal while the car swings
    {"crash", 1.2, -22, false},     // the car hits a wall
    {"coin", 0.25, -18, false},     // a coin picked up
    {"star", 0.7, -20, false},      // a star collected
    {"speedUp", 0.8, -20, false},   // whoosh into a speed-up run
    {"checkpoint", 0.6, -20, false},
    {"click", 0.06, -20, false},    // interface button
    {"select", 0.15, -22, false},   // a car chosen in the shop
    {"buy", 0.45, -20, false},      // a car bought
    {"win", 1.8, -20, false},       // level finished
    {"lose", 1.6, -20, false},      // run lost
}};

}  // namespace sfx
