// Renders a song's events with FluidSynth into 48 kHz stereo samples. FluidSynth starts events only
// on its 64-frame blocks, and its own file player hands them over one block late (a constant
// 1.646 ms at 48 kHz). Here each event goes in just before the block nearest its time is rendered,
// so that lag never arises; what remains is half a block at most (0.67 ms) and the few frames the
// sample takes to start, which are cut from the front.
#pragma once
#include <cstddef>
#include <utility>
#include <string>
#include <vector>

#include "SongMidi.h"

namespace songs {

constexpr int kRenderRate = 48000;
constexpr int kSynthBlock = 64;
// Frames from a note-on given before a block to its first sound in that block (measured here: 3 with
// TimGM6mb; 3 to 8 with FluidR3_GM, whose drums start 5 frames later, 0.1 ms).
constexpr int kSynthLagFrames = 3;

struct StereoSamples {
    std::vector<float> left, right;
    size_t frames() const { return left.size(); }
};

// Throws std::runtime_error when a SoundFont cannot be loaded. `tailSeconds` of sound follow the
// last event so reverb and releases ring out. With `drumFont`, the drum channel plays its kits
// instead of `soundFont`'s.
StereoSamples renderSong(const SongMidi& song, const std::string& soundFont, double tailSeconds = 2.0,
                         const std::string& drumFont = "");

// The frame of a time on the synthesiser's blocks, where the events there start sounding.
size_t blockFrameOf(double seconds);

// A loop's clip from its whole rendering: its second time round, from the tails of the first to
// the first instant of the third, so its end runs on into its start. Both ends are cut on blocks,
// so each holds the same part of the attacks there.
StereoSamples loopClip(const StereoSamples& s, const std::pair<double, double>& loop);

}  // namespace songs
