// A full-screen advert as the player sees it: the platform's advert service tells what is up
// (with its countdown), the window draws it over the game and sends presses on its close button
// back. Per world, made on first use; unwired, no advert is ever up.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace engine {

class World;

struct OnScreenAdvert {
    std::string title;   // "Rewarded advert"
    std::string detail;  // which network shows it
    double secondsLeft = 0;
};

class AdvertOverlay {
public:
    explicit AdvertOverlay(World&) {}

    std::optional<OnScreenAdvert> showing() const { return source ? source() : std::nullopt; }
    void closePressed() const {
        if (close) close();
    }

    std::function<std::optional<OnScreenAdvert>()> source;
    std::function<void()> close;
};

}  // namespace engine
