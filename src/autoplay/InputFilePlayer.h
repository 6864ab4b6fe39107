// Plays a run from an input file's moves through the same pointer a person's device feeds: each
// move reaches the frame whose span of song time holds the move's time, stamped with it, as a
// device stamps its events between frames.
// While the song stands (before the start tap) a person's taps are one move a frame, and the
// first waits until the car has stood on screen for a few frames, as the road needs to show.
// The file's first press and its release are that tap, whatever times they carry.
#pragma once
#include <cstddef>
#include <vector>

#include "autoplay/InputFile.h"

class PlayerMovement;

namespace engine {
class PointerScript;
class World;
}  // namespace engine

// The run's song clock in seconds: where the level's song is, playing or standing.
double runSongTime(engine::World& world);
// Where it was (or, playing on, would have been) at a moment of the latest frame on the unscaled
// clock: an input event's (engine::Input::downMoment / upMoment).
double runSongTimeAt(engine::World& world, double unscaledMoment);
bool runSongPlaying(engine::World& world);

class InputFilePlayer {
public:
    explicit InputFilePlayer(std::vector<InputMove> moves) : moves_(std::move(moves)) {}
    // `frameSeconds`: the real time the coming frame will span.
    void beforeFrame(engine::World& world, engine::PointerScript& pointer, double frameSeconds);
    size_t movesMade() const { return next_; }

private:
    std::vector<InputMove> moves_;
    size_t next_ = 0;
    int carFrames_ = 0;
};

// Writes down the moves a world's input latched in a frame, each at the song time of its own moment.
class InputRecorder {
public:
    // Before each frame of `frameSeconds`, then after it.
    void beforeFrame(engine::World& world, double frameSeconds);
    void afterFrame(engine::World& world);
    std::vector<InputMove> moves;

private:
    bool held_ = false;
    double spanStart_ = 0, spanEnd_ = 0;  // the frame's span of song time, as read before it
    const PlayerMovement* car_ = nullptr;  // the car whose presses were counted, and how many
    int carTouches_ = 0;
};
