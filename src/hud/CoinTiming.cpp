/*
 * Counts each error into nested windows: 30 ms late adds to within45, within90 and late, while
 * exactly 22.5 ms is still on the beat.
 */
#include "hud/CoinTiming.h"

#include <cmath>

CoinTiming coinTiming(const std::vector<double>& signedErrorsMs) {
    CoinTiming t;
    for (double e : signedErrorsMs) {
        const double a = std::fabs(e);
        if (a <= kOnBeatMs) ++t.within22;
        if (a <= 45) ++t.within45;
        if (a <= 90) ++t.within90;
        if (e < -kOnBeatMs) ++t.early;
        if (e > kOnBeatMs) ++t.late;
    }
    return t;
}
