#include "engine/sim/SimPluginBridge.h"

#include <exception>

#include "engine/Log.h"

namespace engine::sim {

std::string SimPluginBridge::callStatic(const std::string& className, const std::string& method,
                                        const std::vector<std::string>& args) {
    auto it = classes_.find(className);
    if (it == classes_.end())
        throw PluginError("no native plugin class \"" + className + "\" on this platform (calling " + method + ")");
    auto keep = it->second;  // the class may unregister itself while it runs
    return keep->callStatic(method, args);
}

ActionId SimPluginBridge::addReceiver(const std::string& className, const RefTarget* owner,
                                      std::function<void(const std::string&)> receiver) {
    // The first receiver for a name creates its list, whether or not such a class is registered.
    return receivers_[className].add(owner, std::move(receiver));
}

void SimPluginBridge::removeReceiver(const std::string& className, ActionId id) {
    auto it = receivers_.find(className);
    if (it != receivers_.end()) it->second.remove(id);
}

void SimPluginBridge::registerClass(const std::string& className, std::shared_ptr<NativePluginClass> c) {
    // Registering a name again replaces the earlier class.
    classes_[className] = std::move(c);
}

void SimPluginBridge::send(const std::string& className, const std::string& message) {
    queue_.emplace_back(className, message);
}

void SimPluginBridge::deliver() {
    // The queue is emptied before any receiver runs, so a send() from a receiver doesn't disturb
    // this loop.
    auto batch = std::move(queue_);
    queue_.clear();
    for (auto& [className, message] : batch) {
        auto it = receivers_.find(className);
        // A message nobody listens for is dropped, not kept for a later receiver.
        if (it == receivers_.end()) continue;
        try {
            it->second.invoke(message);
        } catch (const std::exception& e) {
            log::error("plugin message \"" + message + "\" from " + className + ": " + e.what());
        }
    }
}

}  // namespace engine::sim
