// Where downloaded songs live: the folder "songs" in the data folder, apart from the store, the
// settings and the log, so no song link can land on a file of the program's own. Songs downloaded
// before this folder existed sit in the data folder itself: they are still read (never written),
// so an update loses no download; a new download of the same name goes to the folder and wins.
#pragma once
#include <optional>
#include <string>

namespace song_download_folder {

inline constexpr const char* kName = "songs";

// The folder, made when missing. Throws engine::FileError naming it when it cannot be made or
// something other than a folder (a link, a file) is in its place.
std::string make();

// Where a download of `fileName` (a plain song file name) lands.
std::string pathFor(const std::string& fileName);

// The downloaded copy of `fileName` that decodes as sound: the folder's, else the one from before
// the folder; none when neither does. *why says what was wrong with a copy that is there.
std::optional<std::string> playable(const std::string& fileName, std::string* why = nullptr);

// Why `file` is not a sound file the game can play, or empty when it is.
std::string soundProblem(const std::string& file);

}  // namespace song_download_folder
