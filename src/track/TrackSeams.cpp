#include "track/TrackSeams.h"

TrackSeams& TrackSeams::get() {
    static TrackSeams seams;
    return seams;
}

void TrackSeams::clear() { *this = TrackSeams{}; }
