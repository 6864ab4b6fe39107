// Turns a recipe into a Standard MIDI File: a conductor track (tempo, metre, title), drums, bass,
// chords, lead, and a track named "coins" holding one silent note per coin beat (a loop's has none,
// and a track named "loop" marks its clip).
#pragma once
#include <cstdint>
#include <vector>

#include "SongRecipe.h"

namespace songs {

constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerStep = kTicksPerQuarter / 4;
constexpr const char* kCoinTrackName = "coins";
constexpr const char* kLoopTrackName = "loop";  // a loop's two marks: where the clip starts and ends
constexpr uint8_t kDrumChannel = 9, kBassChannel = 0, kChordChannel = 1, kLeadChannel = 2, kCoinChannel = 15;
constexpr int kStepsPerBar = 16;
// No coin may come before the road: the first straight starts 12.083 road units (1.73 s) in.
constexpr double kEarliestCoinSeconds = 2.0;

// Throws RecipeError when the recipe cannot make its song (a coin beat with no drum hit under it,
// too few coin beats in the form, a coin before the road).
std::vector<uint8_t> composeSong(const Recipe& recipe);

}  // namespace songs
