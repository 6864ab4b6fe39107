// A player that plays a level as a skilled person would, through the pointer alone. It reads only
// what the screen shows: where the car is and which way it moves, the road's bends with their
// pivots and the way each bend leads out, and the result panel's revive button. It never reads the
// car controller's state.
#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class PointerScript;
class Transform;
class World;
}  // namespace engine
class DriftPoint;

struct AutopilotSettings {
    // Release once the car's heading is this close to the bend's exit direction.
    float releaseWithinDegrees = 3.0f;
    // Tap the revive button when the result panel offers it.
    bool revive = false;
};

class Autopilot {
public:
    explicit Autopilot(AutopilotSettings settings = {}) : settings_(settings) {}

    // Decides this frame's press or release; call before each frame of the world.
    void beforeFrame(engine::World& world, engine::PointerScript& pointer);

    int presses() const { return presses_; }
    int revivesPressed() const { return revivesPressed_; }

private:
    void collectAnchors(engine::World& world);
    void readAnchors();
    void followRoad();
    engine::Vector2 carScreenPoint(engine::World& world, engine::Vector2 carPos) const;
    bool tryRevive(engine::World& world, engine::PointerScript& pointer);
    int nearestPiece(engine::Vector2 carPos) const;

    AutopilotSettings settings_;
    engine::Ref<engine::Transform> car_;
    engine::Ref<engine::Transform> road_;
    std::vector<engine::Ref<DriftPoint>> anchors_;
    std::vector<int> anchorPiece_;  // index of each anchor's piece among the road's children
    size_t seenPieces_ = 0;                 // the road's pieces when last read
    engine::Ref<engine::Transform> seenFirst_;
    engine::Ref<DriftPoint> lastReleased_;
    size_t next_ = 0;
    bool holding_ = false;
    bool tapping_ = false;
    bool haveLast_ = false;
    engine::Vector2 lastPos_;
    engine::Vector2 lastStep_;
    bool placed_ = false;
    float swung_ = 0;
    int stillFrames_ = 0;
    int presses_ = 0;
    int revivesPressed_ = 0;
    int reviveSeenFrames_ = 0;
};
