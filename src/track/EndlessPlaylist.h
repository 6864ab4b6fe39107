// The songs an endless run plays, one after another: every song of the music list once in a
// shuffled order, then all of them again in a new order, for as long as the run lasts. The order
// comes from the run's own random source, so a seed (`random.seed`) gives the same songs again,
// and no song follows itself where one round meets the next.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Random.h"

class EndlessPlaylist {
public:
    // Songs are the levels 1..songCount; `seed` orders them.
    EndlessPlaylist(int songCount, uint64_t seed);

    // The level of the run's n-th song (n from 0); 0 when there are no songs.
    int level(int n);
    int songCount() const { return songCount_; }

private:
    void addRound();

    int songCount_ = 0;
    engine::Random random_;
    std::vector<int> order_;
};
