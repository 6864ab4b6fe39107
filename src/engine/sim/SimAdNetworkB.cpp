/*
 * Simulates a network that keeps its placements stocked by itself. A placement moves from loading
 * to ready when its timer fires with fill, and showing it takes it out of ready and later starts
 * the next load. Both public show calls go through showPlacement, which decides the result and
 * delivers it from the schedule, never from inside the call. Nothing is ready before a successful
 * initialize, which starts the first loads.
 */
#include "engine/sim/SimAdNetworkB.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"

namespace engine::sim {

SimAdNetworkB::SimAdNetworkB(SimContext context, SimAdNetworkSettings settings, bool supported)
    : context_(context), settings_(settings), supported_(supported) {}

void SimAdNetworkB::initialize(const std::string& gameId, bool testMode) {
    context_.calls.push_back("B.initialize");
    // Repeated calls stop here, so the first accepted id and test mode stay in force. A rejected
    // id leaves the network uninitialised, and a later call may try again.
    if (!supported_ || initialized_) return;
    // The id is an account setting and stays out of the log.
    const bool digits = !gameId.empty() && std::all_of(gameId.begin(), gameId.end(), [](unsigned char ch) {
        return std::isdigit(ch) != 0;
    });
    if (!digits) {
        log::error("AdNetworkB: the game id is not a string of decimal digits; not initialised");
        return;
    }
    initialized_ = true;
    testMode_ = testMode;
    load(kDefaultPlacement);
    load(kRewardedPlacement);
}

bool SimAdNetworkB::isReady(const std::string& placementId) const {
    return initialized_ && ready_.count(placementId) > 0;
}

void SimAdNetworkB::show() {
    context_.calls.push_back("B.show");
    showPlacement(kDefaultPlacement, nullptr);
}

void SimAdNetworkB::show(const std::string& placementId, const AdNetworkBShowOptions& options) {
    context_.calls.push_back("B.show " + placementId);
    showPlacement(placementId, options.resultCallback);
}

void SimAdNetworkB::load(const std::string& placementId) {
    // A placement already loading keeps its first timer; a second request neither restarts nor
    // doubles it.
    if (!loading_.insert(placementId).second) return;
    context_.schedule.after(settings_.loadSeconds, [this, placementId] {
        loading_.erase(placementId);
        if (settings_.fill) ready_.insert(placementId);
    });
}

void SimAdNetworkB::showPlacement(const std::string& placementId,
                                  std::function<void(AdNetworkBShowResult)> result) {
    // The show without arguments passes no callback, so the null check sits here once for both
    // paths.
    auto report = [result](AdNetworkBShowResult r) {
        if (result) result(r);
    };
    if (!isReady(placementId) || settings_.outcome == SimAdOutcome::Failed) {
        // A ready placement shown under the outcome failed is used up and reloaded; one that was
        // not ready only reports the failure.
        if (isReady(placementId)) {
            ready_.erase(placementId);
            load(placementId);
        }
        context_.schedule.after(0, [report] { report(AdNetworkBShowResult::Failed); });
        return;
    }
    // Taken out at once, not when the advert opens, so a second show of the same placement in the
    // same frame reports failed.
    ready_.erase(placementId);
    const SimAdOutcome outcome = settings_.outcome;
    const double seconds = settings_.shownSeconds;
    const SimAdKind kind = placementId == kRewardedPlacement ? SimAdKind::RewardedVideo : SimAdKind::Interstitial;
    context_.schedule.after(0, [this, placementId, outcome, seconds, kind, report] {
        context_.stage.present(SimAdNetwork::B, kind, seconds, [this, placementId, outcome, report](bool closed) {
            // Reloading starts before the report, so the placement is already loading when the
            // game's callback runs. It still becomes ready only after loadSeconds.
            load(placementId);
            // Outcome finished with the advert left to run out gives Finished; the same outcome
            // closed by the viewer gives Skipped.
            report(!closed && outcome == SimAdOutcome::Finished ? AdNetworkBShowResult::Finished
                                                                 : AdNetworkBShowResult::Skipped);
        });
    });
}

}  // namespace engine::sim
