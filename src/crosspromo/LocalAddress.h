// The device's local IPv4 address, as the host's own name resolves it.
#pragma once
#include <string>

class LocalAddress {
public:
    // Dotted decimal; throws std::runtime_error when the name resolves to no IPv4 address.
    static std::string GetLocalIPAddress();
};
