// The name a downloaded song is kept under in the data folder: everything in its link after the
// last "/", accepted only when it is a plain file name (not empty, not "." or "..", no "/", "\" or
// NUL, no percent-encoded separator or NUL, at most 255 bytes). A link that names anything else
// could write outside the folder, so its download fails before anything is fetched.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace song_file_name {

inline constexpr size_t kMaxBytes = 255;

// The file name, or none with the reason in *why.
std::optional<std::string> FromLink(std::string_view link, std::string* why = nullptr);

}  // namespace song_file_name
