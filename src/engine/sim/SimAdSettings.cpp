/*
 * Turns the settings under one prefix into the behaviour of a simulated ad network. Each key that
 * is not set falls back to the caller's defaults, and the outcome word is matched against the same
 * names that outcomeName writes, so reading and printing cannot drift apart.
 */
#include "engine/sim/SimAdSettings.h"

#include <cmath>

#include "engine/Settings.h"

namespace engine::sim {
namespace {

// The declared range keeps these finite and at least 0.
double readSeconds(const Settings& settings, const std::string& key, double fallback) {
    return settings.getNumber(key, fallback);
}

}  // namespace

std::string_view outcomeName(SimAdOutcome outcome) {
    switch (outcome) {
        case SimAdOutcome::Finished: return "finished";
        case SimAdOutcome::Skipped: return "skipped";
        case SimAdOutcome::Failed: return "failed";
        case SimAdOutcome::Closed: return "closed";
    }
    return "?";
}

// The prefix comes without its last dot: "ads.sim.a" gives "ads.sim.a.fill". The struct's own
// initial values never show through, as every field is taken from the settings or from defaults.
SimAdNetworkSettings SimAdNetworkSettings::read(const Settings& settings, std::string_view prefix,
                                                const SimAdNetworkSettings& defaults) {
    const std::string p(prefix);
    SimAdNetworkSettings s;
    s.fill = settings.getBool(p + ".fill", defaults.fill);
    s.loadSeconds = readSeconds(settings, p + ".loadSeconds", defaults.loadSeconds);
    s.shownSeconds = readSeconds(settings, p + ".shownSeconds", defaults.shownSeconds);
    const std::string outcome = settings.getString(p + ".outcome", outcomeName(defaults.outcome));
    // The match is exact, so "Finished" with a capital ends in the throw below.
    for (auto o : {SimAdOutcome::Finished, SimAdOutcome::Skipped, SimAdOutcome::Failed, SimAdOutcome::Closed})
        if (outcome == outcomeName(o)) {
            s.outcome = o;
            return s;
        }
    throw SettingsError("setting " + p + ".outcome: expected finished, skipped, failed or closed, got \"" + outcome +
                        "\"");
}

}  // namespace engine::sim
