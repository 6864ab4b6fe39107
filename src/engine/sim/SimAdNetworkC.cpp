/*
 * Simulates a network whose adverts are stocked by kind and location. Caching moves a slot from
 * caching to cached after the load delay if there is fill, and showing empties the slot and puts
 * the advert on the stage. Unlike a placement that restocks itself, an emptied slot stays empty
 * until the game caches it again.
 */
#include "engine/sim/SimAdNetworkC.h"

namespace engine::sim {
namespace {
// The names end in a space because the caller appends the location directly.
const char* callName(SimAdKind kind, bool cache) {
    if (kind == SimAdKind::Interstitial) return cache ? "C.cacheInterstitial " : "C.showInterstitial ";
    return cache ? "C.cacheRewardedVideo " : "C.showRewardedVideo ";
}
}  // namespace

SimAdNetworkC::SimAdNetworkC(SimContext context, SimAdNetworkSettings settings)
    : context_(context), settings_(settings) {}

void SimAdNetworkC::cache(SimAdKind kind, const std::string& location) {
    context_.calls.push_back(callName(kind, true) + location);
    Slot slot{kind, location};
    // A slot that is full or already being filled starts no second load. The same location may
    // hold an interstitial and a rewarded video at once, since the kind is part of the key.
    if (cached_.count(slot) || !caching_.insert(slot).second) return;
    context_.schedule.after(settings_.loadSeconds, [this, slot] {
        caching_.erase(slot);
        if (settings_.fill) cached_.insert(slot);
    });
}

void SimAdNetworkC::show(SimAdKind kind, const std::string& location) {
    context_.calls.push_back(callName(kind, false) + location);
    Slot slot{kind, location};
    // The erase runs before the outcome is looked at, so a failed show still uses up the cached
    // advert, without a report.
    if (!cached_.erase(slot) || settings_.outcome == SimAdOutcome::Failed) return;
    const SimAdOutcome outcome = settings_.outcome;
    const double seconds = settings_.shownSeconds;
    context_.schedule.after(0, [this, kind, location, outcome, seconds] {
        context_.stage.present(SimAdNetwork::C, kind, seconds, [this, kind, location, outcome](bool closed) {
            if (kind == SimAdKind::RewardedVideo && !closed && outcome == SimAdOutcome::Finished)
                didCompleteRewardedVideo.invoke(location, 1);
        });
    });
}

}  // namespace engine::sim
