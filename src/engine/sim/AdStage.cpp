/*
 * Keeps the list of adverts on screen and ends each one through a shared schedule. An advert
 * enters the list with a timer for its end; closing early swaps that timer for an immediate one,
 * so both ways out meet in one private function. That function finds the entry by id, tells the
 * observer, then runs the presenter's callback.
 */
#include "engine/sim/AdStage.h"

#include <algorithm>

namespace engine::sim {

std::string_view networkName(SimAdNetwork network) {
    switch (network) {
        case SimAdNetwork::A: return "AdNetworkA";
        case SimAdNetwork::B: return "AdNetworkB";
        case SimAdNetwork::C: return "AdNetworkC";
    }
    return "?";
}

std::string_view kindName(SimAdKind kind) {
    return kind == SimAdKind::Interstitial ? "interstitial" : "rewardedVideo";
}

void AdStage::present(SimAdNetwork network, SimAdKind kind, double seconds, std::function<void(bool)> ended) {
    const uint64_t id = next_++;
    const auto end = schedule_.after(seconds, [this, id] { this->end(id, false); });
    shown_.push_back({id, network, kind, end, schedule_.now() + seconds, false, std::move(ended)});
    if (observer_) observer_->onAdShown(network, kind, static_cast<float>(seconds));
}

std::vector<AdStage::OnScreen> AdStage::onScreen() const {
    std::vector<OnScreen> out;
    for (const auto& s : shown_) out.push_back({s.network, s.kind, std::max(0.0, s.endsAt - schedule_.now())});
    return out;
}

void AdStage::closeNow() {
    auto it = std::find_if(shown_.rbegin(), shown_.rend(), [](const Shown& s) { return !s.closing; });
    if (it == shown_.rend()) return;
    // The mark makes a second press before the next advance pick the next older advert instead of
    // this one.
    it->closing = true;
    schedule_.cancel(it->end);
    const uint64_t id = it->id;
    it->end = schedule_.after(0, [this, id] { end(id, true); });
}

void AdStage::end(uint64_t id, bool closedByViewer) {
    auto it = std::find_if(shown_.begin(), shown_.end(), [id](const Shown& s) { return s.id == id; });
    if (it == shown_.end()) return;
    // The entry leaves the list before the callbacks run, since a callback may present another
    // advert and so reallocate the list.
    Shown s = std::move(*it);
    shown_.erase(it);
    if (observer_) observer_->onAdClosed(s.network, s.kind);
    if (s.ended) s.ended(closedByViewer);
}

}  // namespace engine::sim
