/*
 * Answers name queries through the system's blocking calls, reporting failure as an empty string
 * or an empty list, not by throwing an error of its own.
 */
#include "engine/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace engine {
std::string SystemHostResolver::hostName() {
    char name[256] = {};
    // One byte is held back, so the zeroed buffer stays terminated even when a long name is cut.
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

std::vector<ResolvedAddress> SystemHostResolver::resolve(const std::string& host) {
    std::vector<ResolvedAddress> out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing each address again for every other
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return out;
    for (addrinfo* a = list; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ai_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
            out.push_back({true, text});
        } else if (a->ai_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, text, sizeof text);
            out.push_back({false, text});
        }
    }
    ::freeaddrinfo(list);
    return out;
}

}  // namespace engine
