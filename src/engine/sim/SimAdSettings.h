// How a simulated ad network behaves, from the settings ads.sim.<a|b|c>.*:
//   fill (bool)            whether a load gets an advert
//   loadSeconds (number)   how long a load or a cache takes
//   shownSeconds (number)  how long a shown advert stays on screen
//   outcome (string)       "finished", "skipped", "failed" or "closed" (closed without reward)
#pragma once
#include <string>
#include <string_view>

namespace engine {
class Settings;
}

namespace engine::sim {

enum class SimAdOutcome { Finished, Skipped, Failed, Closed };

std::string_view outcomeName(SimAdOutcome outcome);

struct SimAdNetworkSettings {
    bool fill = false;
    double loadSeconds = 1;
    double shownSeconds = 5;
    SimAdOutcome outcome = SimAdOutcome::Finished;

    // Reads `<prefix>.fill` ... over `defaults`; a bad value throws SettingsError naming its key.
    static SimAdNetworkSettings read(const Settings& settings, std::string_view prefix,
                                     const SimAdNetworkSettings& defaults);
};

}  // namespace engine::sim
