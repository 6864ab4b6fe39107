/*
 * Simulates one network's rewarded video, a single object reused for the network's life, and its
 * interstitials, which the game creates one by one and owns. Both follow the same path: loadAd
 * schedules an answer that sets the loaded flag, and show uses up that flag and schedules the
 * presentation on the advert stage. The video reports its progress through events, while an
 * interstitial is only polled with isLoaded. Calls are logged before any check, so refused ones
 * appear in the log too.
 */
#include "engine/sim/SimAdNetworkA.h"

#include "engine/Log.h"

namespace engine::sim {

class SimAdNetworkA::RewardedVideo final : public AdNetworkARewardedVideo {
public:
    explicit RewardedVideo(SimAdNetworkA& network) : network_(network) {}

    void loadAd(const AdNetworkARequest&, const std::string& adUnitId) override {
        network_.context_.calls.push_back("A.loadAd rewardedVideo");
        // Only the newest load answers, as when a request replaces the one still under way.
        const uint64_t load = ++loads_;
        const bool validUnit = !adUnitId.empty();
        network_.context_.schedule.after(network_.settings_.loadSeconds, [this, load, validUnit] {
            // With loadSeconds 1, loads at 0 and 0.4 set timers for 1 and 1.4; the first finds the
            // counter at 2 and gives up, the second answers.
            if (load != loads_) return;
            // Fill is read when the answer is due, not when the load was asked for. Until then an
            // advert loaded earlier stays showable; a failed answer then discards it.
            loaded_ = validUnit && network_.settings_.fill;
            if (loaded_) onAdLoaded.invoke();
            else onAdFailedToLoad.invoke(validUnit ? "No fill" : "Invalid request: empty ad unit id");
        });
    }

    bool isLoaded() const override { return loaded_; }

    void show() override {
        network_.context_.calls.push_back("A.show rewardedVideo");
        if (!loaded_) return;
        loaded_ = false;
        // Outcome and length are copied here, so settings changed after show do not affect this
        // advert.
        const SimAdOutcome outcome = network_.settings_.outcome;
        const double seconds = network_.settings_.shownSeconds;
        network_.context_.schedule.after(0, [this, outcome, seconds] {
            // The advert is already used up at this point, so a failed show raises no event and
            // needs a new load.
            if (outcome == SimAdOutcome::Failed) return;
            onAdOpening.invoke();
            onAdStarted.invoke();
            network_.context_.stage.present(SimAdNetwork::A, SimAdKind::RewardedVideo, seconds,
                                            [this, outcome](bool closedByViewer) {
                                                // The reward comes before the closed event, so a
                                                // game that reacts to closing already knows whether
                                                // it was earned. Closing early under the outcome
                                                // finished raises only the closed event.
                                                if (!closedByViewer && outcome == SimAdOutcome::Finished)
                                                    onAdRewarded.invoke(AdNetworkAReward{"Reward", 1.0});
                                                onAdClosed.invoke();
                                            });
        });
    }

private:
    SimAdNetworkA& network_;
    bool loaded_ = false;
    uint64_t loads_ = 0;
};

// Must be owned by a shared_ptr, as createInterstitial arranges, because loadAd takes a weak
// pointer to itself for its delayed answer.
class SimAdNetworkA::Interstitial final : public AdNetworkAInterstitial,
                                          public std::enable_shared_from_this<Interstitial> {
public:
    Interstitial(std::weak_ptr<SimAdNetworkA*> network, std::string adUnitId)
        : network_(std::move(network)), adUnitId_(std::move(adUnitId)) {}

    void loadAd(const AdNetworkARequest&) override {
        SimAdNetworkA* n = network();
        if (!n) return;
        n->context_.calls.push_back("A.loadAd interstitial");
        const uint64_t load = ++loads_;
        // The pending answer does not keep the interstitial alive; if the game has dropped it by
        // then, the answer does nothing.
        std::weak_ptr<Interstitial> self = weak_from_this();
        n->context_.schedule.after(n->settings_.loadSeconds, [self, load] {
            auto me = self.lock();
            SimAdNetworkA* n = me ? me->network() : nullptr;
            // An answer arriving after the show is ignored too, otherwise a load still under way
            // would make a used interstitial loaded again.
            if (!n || load != me->loads_ || me->shown_) return;
            me->loaded_ = !me->adUnitId_.empty() && n->settings_.fill;
        });
    }

    bool isLoaded() const override { return loaded_; }

    void show() override {
        SimAdNetworkA* n = network();
        if (!n) return;
        n->context_.calls.push_back("A.show interstitial");
        if (!loaded_) return;
        loaded_ = false;
        shown_ = true;  // an interstitial object serves once
        if (n->settings_.outcome == SimAdOutcome::Failed) return;
        const double seconds = n->settings_.shownSeconds;
        // Capturing the stage instead of this lets the advert appear even if the game releases the
        // interstitial right after show.
        AdStage* stage = &n->context_.stage;
        n->context_.schedule.after(0, [stage, seconds] {
            stage->present(SimAdNetwork::A, SimAdKind::Interstitial, seconds, nullptr);
        });
    }

private:
    // The network alone owns the shared pointer behind this weak one, so lock fails once the
    // network is destroyed and callers get null. The pointer held inside is never deleted through
    // it.
    SimAdNetworkA* network() const {
        auto p = network_.lock();
        return p ? *p : nullptr;
    }

    std::weak_ptr<SimAdNetworkA*> network_;
    std::string adUnitId_;
    bool loaded_ = false;
    bool shown_ = false;
    uint64_t loads_ = 0;
};

SimAdNetworkA::SimAdNetworkA(SimContext context, SimAdNetworkSettings settings)
    : context_(context),
      settings_(settings),
      video_(std::make_unique<RewardedVideo>(*this)),
      self_(std::make_shared<SimAdNetworkA*>(this)) {}

SimAdNetworkA::~SimAdNetworkA() = default;

void SimAdNetworkA::initialize(const std::string& appId) {
    context_.calls.push_back("A.initialize");
    // The id itself is an account setting and stays out of the log.
    if (appId.empty()) log::error("AdNetworkA: initialise called with an empty application id");
    initialized_ = !appId.empty();
}

AdNetworkARewardedVideo& SimAdNetworkA::rewardBasedVideo() { return *video_; }

std::shared_ptr<AdNetworkAInterstitial> SimAdNetworkA::createInterstitial(const std::string& adUnitId) {
    context_.calls.push_back("A.createInterstitial");
    ++interstitialsCreated_;
    return std::make_shared<Interstitial>(self_, adUnitId);
}

}  // namespace engine::sim
