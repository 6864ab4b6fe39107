// The device's location service: started and stopped by the game; while starting it reports
// Initializing, then Running with a last known position, or Failed.
#pragma once

namespace engine {

enum class LocationStatus { Stopped, Initializing, Running, Failed };

struct LocationData {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 0;
    double timestamp = 0;  // seconds since 1970
};

class LocationService {
public:
    virtual ~LocationService() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual LocationStatus status() const = 0;
    virtual LocationData lastData() const = 0;  // meaningful while Running
};

LocationService& locationService();

}  // namespace engine
