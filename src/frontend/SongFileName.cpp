/*
 * Reduces a link to a bare file name, or refuses it with a reason. The checks run in order and the
 * first failure ends the call, so the specific messages come before the general one about allowed
 * characters.
 */
#include "frontend/SongFileName.h"

#include <algorithm>
#include <cctype>

namespace song_file_name {
namespace {

bool endsWithSoundExtension(const std::string& lower) {
    // The name must be longer than the extension, so ".mp3" alone does not count.
    for (std::string_view ext : {".mp3", ".ogg", ".wav", ".flac"})
        if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) return true;
    return false;
}

}  // namespace

std::optional<std::string> FromLink(std::string_view link, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (why) *why = "the link " + std::string(link) + " does not end in a plain song file name: " + reason;
        return std::nullopt;
    };
    const size_t slash = link.rfind('/');
    // Without a slash the whole link is the name. A query is not cut off: "song.mp3?v=2" stays
    // whole and fails on the "?" below.
    const std::string name(slash == std::string_view::npos ? link : link.substr(slash + 1));
    if (name.empty()) return fail("it ends in \"/\"");
    if (name == "." || name == "..") return fail("\"" + name + "\" names a folder");
    if (name.size() > kMaxBytes) return fail("it is longer than 255 bytes");
    if (name.find('\\') != std::string::npos) return fail("it holds \"\\\"");
    if (name.find('\0') != std::string::npos) return fail("it holds a NUL byte");
    // The lowered copy serves the tests only: "Song.MP3" passes and is returned with its capitals.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* encoded : {"%2f", "%5c", "%00"})
        if (lower.find(encoded) != std::string::npos) return fail(std::string("it holds the encoded \"") + encoded + "\"");
    const bool plain = std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.';
    });
    if (!plain || name[0] == '.' || name[0] == '-')
        return fail("only letters, digits, \"_\", \"-\" and \".\" may make it, and it may not start with \".\" or \"-\"");
    if (!endsWithSoundExtension(lower)) return fail("it does not end in .mp3, .ogg, .wav or .flac");
    return name;
}

}  // namespace song_file_name
