// The plugin bridge on the desktop, where no native plugin exists: a registry of stand-in classes
// that a host or a test registers by the platform's class name. A call to a class nobody
// registered fails with PluginError, as it would on a device without the plugin. Messages a class
// sends wait in a queue for the next frame.
#pragma once
#include <deque>
#include <map>
#include <memory>

#include "engine/PluginBridge.h"

namespace engine::sim {

// A stand-in native class: answers static calls by method name. Unknown methods throw PluginError.
class NativePluginClass {
public:
    virtual ~NativePluginClass() = default;
    virtual std::string callStatic(const std::string& method, const std::vector<std::string>& args) = 0;
};

class SimPluginBridge final : public PluginBridge {
public:
    std::string callStatic(const std::string& className, const std::string& method,
                           const std::vector<std::string>& args) override;
    bool hasClass(const std::string& className) const override { return classes_.count(className) > 0; }
    ActionId addReceiver(const std::string& className, const RefTarget* owner,
                         std::function<void(const std::string&)> receiver) override;
    void removeReceiver(const std::string& className, ActionId id) override;

    void registerClass(const std::string& className, std::shared_ptr<NativePluginClass> c);
    void unregisterClass(const std::string& className) { classes_.erase(className); }
    // The plugin's side: a message to the game, delivered at the next frame.
    void send(const std::string& className, const std::string& message);
    // Delivers the queued messages in the order sent (and those they send, at the next frame).
    void deliver();

private:
    std::map<std::string, std::shared_ptr<NativePluginClass>> classes_;
    std::map<std::string, Action<const std::string&>> receivers_;
    std::deque<std::pair<std::string, std::string>> queue_;
};

}  // namespace engine::sim
