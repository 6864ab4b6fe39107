/*
 * Cuts the name out of the link and puts it through a chain of checks, where the first to fail
 * supplies the reason. A name is accepted unchanged or refused, never repaired or decoded.
 */
#include "frontend/SongFileName.h"

#include <algorithm>
#include <cctype>

namespace song_file_name {

std::optional<std::string> FromLink(std::string_view link, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (why) *why = "the link " + std::string(link) + " does not end in a plain file name: " + reason;
        return std::nullopt;
    };
    const size_t slash = link.rfind('/');
    // A link without a slash is taken whole; "a/b/song.ogg" gives "song.ogg".
    const std::string name(slash == std::string_view::npos ? link : link.substr(slash + 1));
    if (name.empty()) return fail("it ends in \"/\"");
    if (name == "." || name == "..") return fail("\"" + name + "\" names a folder");
    if (name.size() > kMaxBytes) return fail("it is longer than 255 bytes");
    if (name.find('\\') != std::string::npos) return fail("it holds \"\\\"");
    if (name.find('\0') != std::string::npos) return fail("it holds a NUL byte");
    // Only this copy is lowered, so "%2F" is caught like "%2f" while the returned name keeps its
    // case.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* encoded : {"%2f", "%5c", "%00"})
        if (lower.find(encoded) != std::string::npos) return fail(std::string("it holds the encoded \"") + encoded + "\"");
    return name;
}

}  // namespace song_file_name
