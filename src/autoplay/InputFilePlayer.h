// Plays a run from an input file's moves through the same pointer a person's device feeds: each
// move reaches the frame whose song clock, read before the frame, has come to the move's time.
// While the song stands (before the start tap) a person's taps are one move a frame, and the
// first waits until the car has stood on screen for a few frames, as the road needs to show.
#pragma once
#include <cstddef>
#include <vector>

#include "autoplay/InputFile.h"

namespace engine {
class PointerScript;
class World;
}  // namespace engine

// The run's song clock in seconds: where the level's song is, playing or standing.
double runSongTime(engine::World& world);
bool runSongPlaying(engine::World& world);

class InputFilePlayer {
public:
    explicit InputFilePlayer(std::vector<InputMove> moves) : moves_(std::move(moves)) {}
    void beforeFrame(engine::World& world, engine::PointerScript& pointer);
    size_t movesMade() const { return next_; }

private:
    std::vector<InputMove> moves_;
    size_t next_ = 0;
    int carFrames_ = 0;
};

// Writes down the moves a world's input latched in a frame, at the song time read before it.
class InputRecorder {
public:
    void afterFrame(bool pointerWentDown, bool pointerWentUp, double songTimeBefore);
    std::vector<InputMove> moves;

private:
    bool held_ = false;
};
