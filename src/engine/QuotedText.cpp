/*
 * Walks the input once, escaping byte by byte; the cut comes first, so maxBytes counts input bytes
 * and the escaped result can be longer.
 */
#include "engine/QuotedText.h"

#include <cstdio>

namespace engine {

std::string quotedExcerpt(std::string_view text, size_t maxBytes) {
    std::string out = "\"";
    const bool cut = text.size() > maxBytes;
    for (unsigned char c : cut ? text.substr(0, maxBytes) : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            // Holds four characters and the terminator: a newline becomes \x0a.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (cut) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine
