// What the platform tells about the device and the application, and the advertising identifier,
// which it answers asynchronously: on the game thread, from the frame loop.
#pragma once
#include <functional>
#include <string>

namespace engine {

struct DeviceInfo {
    std::string deviceIdentifier;
    std::string deviceName;
    std::string deviceModel;
    std::string deviceType;       // "Handheld", "Console", "Desktop" or "Unknown"
    std::string operatingSystem;  // a description such as "Linux 6.1.0-13-amd64"
    std::string systemLanguage;   // the language's English name ("English", "Vietnamese"), else "Unknown"
    std::string bundleIdentifier;
    std::string productName;
    std::string version;
    bool isIOS = false;  // which of a client's per-platform accounts applies
};

struct AdvertisingIdAnswer {
    std::string advertisingId;  // empty when the platform gives none
    bool trackingEnabled = false;
    std::string error;
};

class DeviceServices {
public:
    virtual ~DeviceServices() = default;
    virtual const DeviceInfo& info() const = 0;
    // The answer comes at a later frame; false when the platform offers no such identifier.
    virtual bool requestAdvertisingIdentifier(std::function<void(const AdvertisingIdAnswer&)> answer) = 0;
};

DeviceServices& deviceServices();

}  // namespace engine
