// Decoding content text as UTF-8: every byte sequence that is not valid UTF-8 becomes U+FFFD (one
// per maximal invalid subpart, as Unicode recommends), so what comes out is always valid UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace Brevik::Content {

std::string decodeUtf8(std::string_view bytes);

}  // namespace Brevik::Content
