// The adverts the simulated networks have on screen. An advert stays up for its seconds and then
// ends by itself; the overlay's close button ends it early (without reward). Showing an advert
// pauses nothing: the game keeps running under it unless the game pauses itself.
// The window build draws the overlay through AdOverlayObserver.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/sim/SimSchedule.h"

namespace engine::sim {

enum class SimAdNetwork { A, B, C };
enum class SimAdKind { Interstitial, RewardedVideo };

std::string_view networkName(SimAdNetwork network);
std::string_view kindName(SimAdKind kind);

// Told when an advert goes on screen (with its length, for the countdown) and when it leaves.
class AdOverlayObserver {
public:
    virtual ~AdOverlayObserver() = default;
    virtual void onAdShown(SimAdNetwork network, SimAdKind kind, float seconds) = 0;
    virtual void onAdClosed(SimAdNetwork network, SimAdKind kind) = 0;
};

class AdStage {
public:
    explicit AdStage(SimSchedule& schedule) : schedule_(schedule) {}

    // Puts an advert on screen now; `ended(closedByViewer)` runs when it leaves the screen.
    void present(SimAdNetwork network, SimAdKind kind, double seconds, std::function<void(bool)> ended);

    // The overlay's close button: the newest advert on screen leaves at the next frame, without
    // reward. Does nothing when no advert is on screen.
    void closeNow();

    size_t shownCount() const { return shown_.size(); }

    // What is on screen, oldest first, with the seconds left on each countdown.
    struct OnScreen {
        SimAdNetwork network;
        SimAdKind kind;
        double secondsLeft;
    };
    std::vector<OnScreen> onScreen() const;
    void setObserver(AdOverlayObserver* observer) { observer_ = observer; }

private:
    struct Shown {
        uint64_t id;
        SimAdNetwork network;
        SimAdKind kind;
        SimSchedule::Id end;
        double endsAt;
        bool closing = false;
        std::function<void(bool)> ended;
    };
    void end(uint64_t id, bool closedByViewer);

    SimSchedule& schedule_;
    AdOverlayObserver* observer_ = nullptr;
    std::vector<Shown> shown_;
    uint64_t next_ = 1;
};

}  // namespace engine::sim
