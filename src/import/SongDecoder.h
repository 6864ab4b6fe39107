// A player's sound file decoded to one channel for beat tracking, within the import's bounds: the
// file's size (setting songs.maxBytes) and the song's length (15 minutes), checked before and while
// decoding so that no file makes the game read or hold more than that.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace import {

class ImportProgress;

struct SongLimits {
    uint64_t maxBytes = 64u << 20;
    double maxSeconds = 15 * 60;
};

struct MonoSong {
    std::vector<float> samples;
    int rate = 0;
    int channels = 0;  // of the file
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

// Throws ImportError naming the file and why: missing, a folder, empty, too big, not sound libsndfile
// reads (WAV, FLAC, OGG, MP3), cut short, too long, or silent. `progress` (may be null) moves from
// `from` to `to` as the file is read.
MonoSong decodeSong(const std::string& path, const SongLimits& limits, ImportProgress* progress = nullptr,
                    double from = 0, double to = 1);

}  // namespace import
