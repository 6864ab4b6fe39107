/*
 * Looks up the machine's own host name and returns the first IPv4 entry in the resolver's order,
 * skipping other addresses.
 */
#include "crosspromo/LocalAddress.h"

#include <stdexcept>

#include "engine/HostResolver.h"

std::string LocalAddress::GetLocalIPAddress() {
    engine::HostResolver& r = engine::hostResolver();
    for (auto& a : r.resolve(r.hostName()))
        if (a.ipv4) return a.text;
    throw std::runtime_error("No network adapters with an IPv4 address in the system!");
}
