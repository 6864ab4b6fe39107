// Outside text shown inside a message: in double quotes, control bytes (and the quote and
// backslash) escaped so a line stays one line on a terminal, and cut to a few dozen bytes so a
// huge line does not become a huge message.
#pragma once
#include <string>
#include <string_view>

namespace engine {

std::string quotedExcerpt(std::string_view text, size_t maxBytes = 40);

// The whole text with control bytes written as \xNN and the backslash doubled, so stored text
// printed on a terminal cannot move the cursor, recolour it or end a line.
std::string escapedControls(std::string_view text);

}  // namespace engine
