// The location service on the desktop. Settings, read at each start:
//   location.sim.position      "lat,lon" in degrees; empty (the default): no position, the
//                              service fails once started
//   location.sim.startSeconds  1: unscaled seconds the service spends initialising
// A malformed position fails the service with one warning naming the setting.
#pragma once
#include "engine/LocationService.h"

namespace engine {
class Settings;
}

namespace engine::sim {

class SimLocationService final : public LocationService {
public:
    // Its world's settings, which outlive it.
    explicit SimLocationService(const Settings& settings) : settings_(settings) {}
    void start() override;
    void stop() override { status_ = LocationStatus::Stopped; }
    LocationStatus status() const override { return status_; }
    LocationData lastData() const override { return data_; }

    void advance(double unscaledDt);
    int starts() const { return starts_; }

private:
    const Settings& settings_;
    LocationStatus status_ = LocationStatus::Stopped;
    double startSeconds_ = 1;
    double elapsed_ = 0;
    int starts_ = 0;
    LocationData data_;
};

}  // namespace engine::sim
