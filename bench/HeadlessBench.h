// Benchmarks run on the headless platform with the simulated services, chosen before main.
#pragma once
#include "app/HeadlessPlatform.h"

namespace bench {
inline const bool kHeadlessChosen = (app::useHeadlessPlatform(), true);
}  // namespace bench
