// The name a downloaded song is kept under: everything in its link after the last "/", accepted
// only when it is a plain song file name: letters, digits, "_", "-" and ".", not starting with "."
// or "-", at most 255 bytes, ending in a sound file's extension (.mp3, .ogg, .wav, .flac). A link
// that names anything else (a folder, an escape, a file of the program's own such as its store)
// could write where it must not, so its download fails before anything is fetched. The song
// server serves by the same rule.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace song_file_name {

inline constexpr size_t kMaxBytes = 255;

// The file name, or none with the reason in *why.
std::optional<std::string> FromLink(std::string_view link, std::string* why = nullptr);

}  // namespace song_file_name
