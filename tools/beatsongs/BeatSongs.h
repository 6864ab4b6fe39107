// Songs whose beats are known, for measuring the beat tracker: a style's groove played with human
// timing (onsets a few ms off the beat, a tempo that drifts slowly, swing where the style swings),
// an opening and an ending without a beat where asked, rendered through FluidSynth with a SoundFont
// of our choosing. The true beats are the groove's quarter notes, before the human timing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "SongMidi.h"
#include "SongRenderer.h"

namespace beatsongs {

enum class Style { fourOnTheFloor, rock, shuffle, ballad, drumAndBass };

struct BeatSongRecipe {
    Style style = Style::rock;
    double bpm = 120;
    double seconds = 30;            // of groove, between the opening and the ending
    double humanMs = 3;             // spread (standard deviation) of each onset off its time
    double driftShare = 0.02;       // the tempo wanders by this share of itself...
    double driftPeriodSeconds = 40; // ...over this long
    double swing = 0.5;             // where an off-eighth falls within its beat (0.5 straight, 0.66 a triplet)
    double introSeconds = 0;        // a held chord without any beat before the groove
    double outroSeconds = 0;        // and after it
    uint32_t seed = 1;
};

struct BeatSong {
    songs::SongMidi midi;
    std::vector<double> beats;  // true beats, seconds, ascending
};

const char* styleName(Style s);
// The style's usual tempo, swing and opening, for a table of songs.
BeatSongRecipe typicalRecipe(Style s);

BeatSong composeBeatSong(const BeatSongRecipe& recipe);

// The SoundFont the test songs play through: not one of those the game's levels are rendered with.
std::string testSoundFont();

// Renders and writes the song (format from the extension: .wav, .flac, .ogg or .mp3).
// Throws std::runtime_error naming the file.
void writeBeatSong(const BeatSong& song, const std::string& path);

}  // namespace beatsongs
