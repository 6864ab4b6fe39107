// AdNetworkB: adverts addressed by a game id and a placement name, with a show-result callback.
// Only the operations the ad mediator uses. Results reach the game on the game thread, from the
// frame loop, never from inside show().
#pragma once
#include <functional>
#include <string>

namespace engine {

enum class AdNetworkBShowResult { Failed, Skipped, Finished };

struct AdNetworkBShowOptions {
    std::function<void(AdNetworkBShowResult)> resultCallback;
};

class AdNetworkB {
public:
    virtual ~AdNetworkB() = default;

    virtual bool isSupported() const = 0;
    virtual bool isInitialized() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;

    // The default placement.
    virtual bool isReady() const = 0;
    virtual bool isReady(const std::string& placementId) const = 0;
    virtual void show() = 0;
    virtual void show(const std::string& placementId, const AdNetworkBShowOptions& options) = 0;
};

// The current world's AdNetworkB, from the program's platform services.
AdNetworkB& adNetworkB();

}  // namespace engine
