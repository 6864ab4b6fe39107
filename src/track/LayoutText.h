// Reading a level layout text into its tokens: spaces, carriage returns and line feeds go (tabs
// and everything else stay), then the text is split at every comma. Empty pieces are tokens too,
// so an empty text is one empty token.
#pragma once
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> readLayoutTokens(std::string_view text);
