// Test roads unlike the shipped levels: a seeded layout text and beat list for a given level and
// tempo. Beats are eighth notes with gaps; the layout uses every token kind; the road never runs
// into itself; the three stars lie inside the part of the road the beats reach, so a road played
// well is won. The layout is laid out on the same grid the track builder uses, so what is checked
// here (no overlap, stars before the end) holds for the built road.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace roadgen {

struct RoadParams {
    uint32_t seed = 1;
    int level = 5;       // 1..12: picks the beat limit (and tutorial marks on 1..3)
    float bpm = 150;     // quarter notes per minute; coins stand on eighth notes
    int beats = 0;       // 0: as many as the level's beat limit keeps
    int speedUpPieces = 3;  // straights per speed-up section (the template set's number)
};

struct GeneratedRoad {
    std::string name;  // "r<seed>-L<level>-<bpm>bpm"
    RoadParams params;
    std::string layout;          // comma-separated tokens
    std::vector<float> beats;    // seconds, ascending
    std::vector<std::string> tokens;
};

// One road. Throws std::runtime_error when no layout without overlaps can be found for the seed.
GeneratedRoad generateRoad(const RoadParams& params);

// `count` roads: tempos spread evenly over 96..180 BPM, levels cycling through 1..12, seeds from
// `seed` on.
std::vector<GeneratedRoad> generateRoads(int count, uint32_t seed = 1);

// The tempo band of a tempo, for tables: "96-119", "120-143", "144-167", "168-180".
std::string tempoBand(float bpm);

// The beat limit the track builder applies to level 1..12.
int beatLimit(int level);

}  // namespace roadgen
