// Device and application information on the desktop, read from the host system, and the
// advertising identifier, which the desktop does not have: the setting device.sim.advertisingId
// (empty by default) stands in for it, answered at the next frame.
// Settings: app.bundleIdentifier "org.beatsling.game", app.productName "beatsling".
#pragma once
#include <vector>

#include "engine/DeviceInfo.h"

namespace engine {
class Settings;
}

namespace engine::sim {

class SimDeviceServices final : public DeviceServices {
public:
    // Its world's settings, which outlive it.
    explicit SimDeviceServices(const Settings& settings);
    const DeviceInfo& info() const override { return info_; }
    bool requestAdvertisingIdentifier(std::function<void(const AdvertisingIdAnswer&)> answer) override;

    DeviceInfo& mutableInfo() { return info_; }
    void deliver();

    // The English name of a language by its code ("vi_VN.UTF-8" -> "Vietnamese"), else "Unknown".
    static std::string languageName(const std::string& locale);

private:
    const Settings& settings_;
    DeviceInfo info_;
    std::vector<std::function<void(const AdvertisingIdAnswer&)>> waiting_;
};

}  // namespace engine::sim
