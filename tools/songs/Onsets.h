// Where a sound starts near an expected time: the first moment the short-time energy of the
// signal's change (a first difference, which favours attacks over held notes) rises well above what
// it was just before. Used to check that every coin beat is heard where its coin lies.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace songs {

struct MonoSound {
    std::vector<float> samples;
    int rate = 0;
};

// Reads any sound file libsndfile decodes, mixed to mono. Throws std::runtime_error naming it.
MonoSound readMono(const std::string& path);

// The onset nearest `expected` (seconds) within `searchSeconds` either side; none when nothing rises.
std::optional<double> findOnset(const MonoSound& sound, double expected, double searchSeconds = 0.015);

}  // namespace songs
