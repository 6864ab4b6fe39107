// A song's beats: tracked with aubio's tempo tracker, then each moved onto the audible attack
// nearest it (AttackFinder, within 30 ms) and kept only when it has one, so a coin never sits on
// silence. The tracker follows a tempo that drifts; where it skipped beats, or had not yet locked on
// at the start or lost the song before its end, the beats between and beyond are taken from the
// local period and kept where an attack answers them.
#pragma once
#include <vector>

#include "import/SongDecoder.h"

namespace import {

class ImportProgress;

struct TrackedBeats {
    std::vector<double> beats;  // seconds, ascending, each on its attack
    double bpm = 0;             // from the median beat interval
    int trackerBeats = 0;       // what the tracker itself gave
    int withoutAttack = 0;      // candidates dropped for having no attack near them
};

// The window (seconds either side) in which a beat looks for its attack.
constexpr double kAttackReach = 0.030;

TrackedBeats trackBeats(const MonoSong& song, ImportProgress* progress = nullptr, double from = 0, double to = 1);

}  // namespace import
