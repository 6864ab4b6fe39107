// The app-events analytics SDK: initialisation, app activations and named events.
// Its completions and its cover handler reach the game on the game thread, from the frame loop.
#pragma once
#include <functional>
#include <string>

namespace engine {

class AppEventsSdk {
public:
    virtual ~AppEventsSdk() = default;

    virtual bool isInitialized() const = 0;
    // `onInitComplete` runs once initialisation has finished, whether or not it succeeded.
    // `onHideGame` (optional) is told whether the game is shown (false while the SDK's own
    // screens cover it).
    virtual void init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame = {}) = 0;
    virtual void activateApp() = 0;
    // A named event with no value and no parameters.
    virtual void logAppEvent(const std::string& name) = 0;
};

// The current world's app-events SDK, from the program's platform services.
AppEventsSdk& appEventsSdk();

}  // namespace engine
