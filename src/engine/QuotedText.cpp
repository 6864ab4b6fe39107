/*
 * Both functions share one escaping loop and differ in whether double quotes are escaped and long
 * text is cut.
 */
#include "engine/QuotedText.h"

#include <cstdio>

namespace engine {
namespace {

void appendEscaped(std::string& out, std::string_view text, bool quote) {
    // Unsigned, so UTF-8 bytes from 0x80 up pass through; as negative chars they would count as
    // below 0x20.
    for (unsigned char c : text) {
        if (c == '\\' || (quote && c == '"')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
}

}  // namespace

std::string quotedExcerpt(std::string_view text, size_t maxBytes) {
    std::string out = "\"";
    // The limit counts bytes before escaping: 40 control bytes are not cut and print as 160
    // characters.
    const bool cut = text.size() > maxBytes;
    appendEscaped(out, cut ? text.substr(0, maxBytes) : text, true);
    out += '"';
    if (cut) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string escapedControls(std::string_view text) {
    std::string out;
    appendEscaped(out, text, false);
    return out;
}

}  // namespace engine
