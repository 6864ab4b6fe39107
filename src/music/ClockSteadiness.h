// How steady a song clock runs against the wall clock, from reads of both taken while it played:
// its drift (how far it ran ahead of the wall, or behind, over the reads) and its jitter (the p99
// of how far single reads stray from the straight line through them). What `sync-report` prints.
#pragma once
#include <vector>

struct ClockRead {
    double wall = 0;  // seconds of a steady clock
    double song = 0;  // seconds the song clock read then
};

struct ClockSteadiness {
    double driftMs = 0;      // song time gained on the wall over the reads (negative: lost)
    double jitterP99Ms = 0;  // of |read - the least-squares line through the reads|
    double seconds = 0;      // of wall time the reads cover
    int reads = 0;
};

// Nothing useful from fewer than two reads (all zero then).
ClockSteadiness clockSteadiness(const std::vector<ClockRead>& reads);
