// How the coins eaten stood to their own beats: within 22.5, 45 and 90 ms of it, and how many
// came more than 22.5 ms before or after it. Errors are signed: song time minus the coin's beat.
#pragma once
#include <vector>

inline constexpr double kOnBeatMs = 22.5;

struct CoinTiming {
    int within22 = 0, within45 = 0, within90 = 0, early = 0, late = 0;
};
CoinTiming coinTiming(const std::vector<double>& signedErrorsMs);
