// A beat list as a level author writes it: one beat time in seconds per line, ascending, blank
// lines passed over. Beats are moments of a song, so none lies before 0 or past kMaxSongSeconds.
#pragma once
#include <stdexcept>
#include <string_view>
#include <vector>

// No song of the game lasts half an hour; a beat past it is a mistake, and a click track that
// long would take a lot of memory.
constexpr float kMaxSongSeconds = 1800;

// "line N: what is wrong", the line's text shown short and escaped.
class BeatListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<float> readBeatList(std::string_view text);
