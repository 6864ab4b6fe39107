// The platform's bridge to native plugin classes: a call of a static method of a class named as
// the platform names it ("com.example.Plugin"), with string arguments, and the messages such a
// class sends back. Messages are delivered on the game thread, from the frame loop, to every
// receiver added for that class, never from inside the call that caused them.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Action.h"

namespace engine {

// A call the bridge could not make (no such class on this platform, no such method).
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PluginBridge {
public:
    virtual ~PluginBridge() = default;

    // The method's answer as text (empty for a method that returns nothing). Throws PluginError.
    virtual std::string callStatic(const std::string& className, const std::string& method,
                                   const std::vector<std::string>& args) = 0;
    virtual bool hasClass(const std::string& className) const = 0;

    // Receivers of the messages that class sends; an owner-tied receiver goes with its owner.
    virtual ActionId addReceiver(const std::string& className, const RefTarget* owner,
                                 std::function<void(const std::string&)> receiver) = 0;
    virtual void removeReceiver(const std::string& className, ActionId id) = 0;
};

// The process's bridge: on the desktop, the simulation (engine/sim), where no class exists until
// a host or a test registers one.
PluginBridge& pluginBridge();

}  // namespace engine
