// Test songs of known beats, rendered into a temporary folder at test time (never kept in the
// repository), and the measure the import is held to: coins within 22.5 ms of a true beat.
#pragma once
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BeatSongs.h"

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "beatsling-songs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Renders the song to `path` and gives back its true beats.
inline std::vector<double> renderBeatSong(const beatsongs::BeatSongRecipe& recipe, const std::string& path) {
    beatsongs::BeatSong song = beatsongs::composeBeatSong(recipe);
    beatsongs::writeBeatSong(song, path);
    return song.beats;
}

// The share of `found` within `tolerance` of one of `truth` (both ascending).
inline double shareNear(const std::vector<double>& found, const std::vector<double>& truth, double tolerance = 0.0225) {
    if (found.empty()) return 0;
    int near = 0;
    for (double t : found) {
        auto it = std::lower_bound(truth.begin(), truth.end(), t - tolerance);
        near += it != truth.end() && *it <= t + tolerance;
    }
    return static_cast<double>(near) / static_cast<double>(found.size());
}
