// Host-name resolution: the device's own name and the addresses a name resolves to. The system
// resolver asks getaddrinfo; a test puts its own in its world's place (engine::setHostResolver).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct ResolvedAddress {
    bool ipv4 = false;
    std::string text;  // dotted decimal for IPv4, the usual colon form for IPv6
};

class HostResolver {
public:
    virtual ~HostResolver() = default;
    virtual std::string hostName() = 0;
    // In the resolver's order; empty when the name does not resolve.
    virtual std::vector<ResolvedAddress> resolve(const std::string& host) = 0;
};

class SystemHostResolver final : public HostResolver {
public:
    std::string hostName() override;
    std::vector<ResolvedAddress> resolve(const std::string& host) override;
};

// The current world's resolver (the system one unless replaced); nullptr puts the system one back.
HostResolver& hostResolver();
void setHostResolver(std::shared_ptr<HostResolver> resolver);

}  // namespace engine
