/*
 * Deals out level numbers round by round, shuffling a new round when level() asks past the end of
 * those already dealt; earlier answers stay as they were.
 */
#include "track/EndlessPlaylist.h"

#include <cstddef>
#include <numeric>
#include <utility>

EndlessPlaylist::EndlessPlaylist(int songCount, uint64_t seed) : songCount_(songCount > 0 ? songCount : 0), random_(seed) {}

int EndlessPlaylist::level(int n) {
    // With no songs a round would be empty and the loop below would never end.
    if (songCount_ == 0 || n < 0) return 0;
    while (static_cast<int>(order_.size()) <= n) addRound();
    return order_[static_cast<std::size_t>(n)];
}

void EndlessPlaylist::addRound() {
    std::vector<int> round(static_cast<std::size_t>(songCount_));
    std::iota(round.begin(), round.end(), 1);
    // Fisher-Yates on the run's own source: the same seed, the same order on every platform.
    for (int i = songCount_ - 1; i > 0; --i) std::swap(round[static_cast<std::size_t>(i)], round[static_cast<std::size_t>(random_.range(i + 1))]);
    // With three songs, if the last round ended on 2 and this one is 2, 3, 1, it becomes 1, 3, 2.
    if (!order_.empty() && songCount_ > 1 && round.front() == order_.back()) std::swap(round.front(), round.back());
    order_.insert(order_.end(), round.begin(), round.end());
}
