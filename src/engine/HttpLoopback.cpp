// Kept apart from the client, and without its URL parser, so that the settings check, which asks
// this of every URL setting, does not load the network library with it. The redirect rule lives
// here too: a redirect target passes the check a URL setting passes.
#include <arpa/inet.h>

#include <cctype>
#include <string>
#include <string_view>

#include "engine/HttpClient.h"

namespace engine {
namespace {

bool isPort(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) return false;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535;
}

// The scheme in lower case ("http"), or empty when the URL names none.
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

}  // namespace

// Only a plain form counts: user info, escapes, backslashes, spaces or a host in any other
// spelling are "not loopback", as anything a URL parser might read two ways must not open plain
// HTTP to somewhere else.
bool HttpClient::isLoopbackHttp(const std::string& url) {
    constexpr std::string_view kScheme = "http://";
    if (url.size() < kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || static_cast<unsigned char>(c) >= 0x7f) return false;
    const size_t end = url.find_first_of("/?#", kScheme.size());
    std::string_view authority = std::string_view(url).substr(kScheme.size(), end == std::string::npos ? std::string::npos : end - kScheme.size());
    for (char c : authority)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return false;
    std::string_view host, rest;
    bool bracketed = !authority.empty() && authority.front() == '[';
    if (bracketed) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        rest = authority.substr(close + 1);
    } else {
        size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
        if (host.find_first_of("[]") != std::string_view::npos) return false;
    }
    if (!rest.empty() && (rest.front() != ':' || !isPort(rest.substr(1)))) return false;
    const std::string h(host);
    if (bracketed) {
        in6_addr v6{};
        return inet_pton(AF_INET6, h.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    if (h == "localhost") return true;
    in_addr v4{};
    return inet_pton(AF_INET, h.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::string HttpClient::redirectProblem(const std::string& from, const std::string& to) {
    const std::string scheme = schemeOf(to);
    if (scheme != "http" && scheme != "https") return "only http and https redirects are followed";
    if (scheme == "https") return "";
    if (schemeOf(from) == "https") return "a redirect from https to plain http is never followed";
    if (!isLoopbackHttp(to)) return "plain http is followed only to a loopback address";
    return "";
}

}  // namespace engine
