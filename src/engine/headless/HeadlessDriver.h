// Runs a World frame by frame with a fixed frame time, for tests, tools and --headless play,
// with a scripted primary pointer. Frame numbers in a script are Time::frameCount() values:
// an event "at frame F" is fed just before the frame in which frameCount() reads F.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "engine/Math.h"
#include "engine/World.h"

namespace engine {

class PointerScript {
public:
    // Scheduled.
    void pressAt(uint64_t frame, Vector2 pos);
    void releaseAt(uint64_t frame);
    void releaseAt(uint64_t frame, Vector2 pos);
    void moveAt(uint64_t frame, Vector2 pos);
    // Held from `frame` for `frames` frames, released before frame + frames.
    void holdAt(uint64_t frame, uint64_t frames, Vector2 pos);
    // Now: fed before the next frame.
    void press(Vector2 pos);
    void release();
    void moveTo(Vector2 pos);
    void hold(uint64_t frames, Vector2 pos);  // press now, release after that many frames
    void clear() { events_.clear(); }
    bool held() const { return held_; }
    Vector2 lastPosition() const { return last_; }  // of the latest event fed

    // Feeds every event due before frame `frame` into the input.
    void feed(Input& input, uint64_t frame);

private:
    enum class Kind { Press, Release, Move };
    struct Event {
        Kind kind;
        Vector2 pos;
        bool hasPos;
    };
    void add(uint64_t frame, Event e) { events_[frame].push_back(e); }
    uint64_t nextFrame() const;
    std::map<uint64_t, std::vector<Event>> events_;
    Vector2 last_{};
    bool held_ = false;
};

class HeadlessDriver {
public:
    explicit HeadlessDriver(World& world, float dt = 1.0f / 60.0f) : world_(world), dt_(dt) {}

    void runFrame() { runFrame(dt_); }
    // One frame of `dt` seconds (a window steps by real time).
    void runFrame(float dt);
    void runFrames(int n);
    // Runs whole frames covering at least `seconds` of frame time.
    void runSeconds(float seconds);
    // Runs frames until pred() holds after a frame (or before the first); false if maxFrames ran out.
    bool runUntil(const std::function<bool()>& pred, int maxFrames);

    PointerScript& pointer() { return pointer_; }
    World& world() { return world_; }
    float dt() const { return dt_; }
    void setDt(float dt) { dt_ = dt; }
    uint64_t framesRun() const { return framesRun_; }

private:
    World& world_;
    float dt_;
    PointerScript pointer_;
    uint64_t framesRun_ = 0;
};

}  // namespace engine
