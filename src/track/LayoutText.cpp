/*
 * Characters go to the last token and a comma opens a new one, so "a b,c," gives "ab", "c" and "".
 */
#include "track/LayoutText.h"

std::vector<std::string> readLayoutTokens(std::string_view text) {
    std::vector<std::string> tokens(1);
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n') continue;
        if (c == ',') {
            tokens.emplace_back();
            continue;
        }
        tokens.back().push_back(c);
    }
    return tokens;
}
