/*
 * Simulates a location service that needs time to start. The start call only opens the
 * Initializing state; advance, fed with each frame's time, counts it out and then settles on
 * Running with a position or on Failed.
 */
#include "engine/sim/SimLocationService.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine::sim {
namespace {

// The whole text must be one finite number, with spaces allowed around it. For "12,34,56" the
// longitude part is "34,56", which stops at the comma and is refused.
std::optional<double> number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    while (*end == ' ') ++end;
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// Does nothing while a start is under way or done, so starts_ counts real starts only; a stopped
// or failed service begins again from zero.
void SimLocationService::start() {
    if (status_ == LocationStatus::Initializing || status_ == LocationStatus::Running) return;
    ++starts_;
    status_ = LocationStatus::Initializing;
    elapsed_ = 0;
    startSeconds_ = settings_.getNumber("location.sim.startSeconds", 1);
}

void SimLocationService::advance(double unscaledDt) {
    if (status_ != LocationStatus::Initializing) return;
    elapsed_ += unscaledDt;
    // With startSeconds_ 1 and frames of 0.4 the sum goes 0.4, 0.8, 1.2, and the third frame
    // decides.
    if (elapsed_ < startSeconds_) return;
    const std::string text = settings_.getString("location.sim.position", "");
    // Failed is set first so that each early return below leaves it standing; only a valid
    // position replaces it.
    status_ = LocationStatus::Failed;
    if (text.empty()) return;
    auto comma = text.find(',');
    auto lat = comma == std::string::npos ? std::nullopt : number(text.substr(0, comma));
    auto lon = comma == std::string::npos ? std::nullopt : number(text.substr(comma + 1));
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) {
        log::warning("setting location.sim.position: \"" + text +
                     "\" is not \"latitude,longitude\" in degrees; the location service fails");
        return;
    }
    data_ = LocationData{};
    data_.latitude = *lat;
    data_.longitude = *lon;
    data_.timestamp =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    status_ = LocationStatus::Running;
}

}  // namespace engine::sim
