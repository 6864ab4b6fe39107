// A road of the benchmarks' own making, so that its length is free of the shipped levels.
#pragma once
#include <cstdint>
#include <string>

#include "autoplay/LevelRun.h"

namespace bench {

// `beats` beats, half a second apart, on straights with a bend every third piece.
inline LevelRunOptions generatedRoad(int beats, uint64_t frames) {
    LevelRunOptions o;
    o.startup = false;
    static const char* pattern[] = {"line", "line", "right", "line", "line", "left"};
    std::string layout;
    for (int i = 0; i < beats; ++i) layout += std::string(i ? ", " : "") + pattern[i % 6];
    o.layoutText = layout;
    for (int i = 0; i < beats; ++i) o.beats.push_back(1.0f + 0.5f * static_cast<float>(i));
    o.maxFrames = frames;
    return o;
}

}  // namespace bench
