// A scripted hand on the primary pointer: presses, releases and moves at given frames, fed into a
// world's input just before those frames. Frame numbers are Time::frameCount() values: an event
// "at frame F" is fed just before the frame in which frameCount() reads F. The autopilot and the
// tests play through it as a person would through the device.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Platform.h"

namespace engine {

class PointerScript : public InputPump {
public:
    // Scheduled.
    void pressAt(uint64_t frame, Vector2 pos);
    void releaseAt(uint64_t frame);
    void releaseAt(uint64_t frame, Vector2 pos);
    void moveAt(uint64_t frame, Vector2 pos);
    // Held from `frame` for `frames` frames, released before frame + frames.
    void holdAt(uint64_t frame, uint64_t frames, Vector2 pos);
    // Now: fed before the next frame, having happened `ageSeconds` of real time before it (0: at
    // its start; see Input::pointerPressed).
    void press(Vector2 pos, double ageSeconds = 0);
    void release(double ageSeconds = 0);
    void moveTo(Vector2 pos);
    void hold(uint64_t frames, Vector2 pos);  // press now, release after that many frames
    void clear() { events_.clear(); }
    bool held() const { return held_; }
    Vector2 lastPosition() const { return last_; }  // of the latest event fed

    // Feeds every event due before frame `frame` into the input.
    void feed(Input& input, uint64_t frame);
    // Feeds what is due before the world's next frame.
    void pump(World& world) override;

private:
    enum class Kind { Press, Release, Move };
    struct Event {
        Kind kind;
        Vector2 pos;
        bool hasPos;
        double age = 0;
    };
    void add(uint64_t frame, Event e) { events_[frame].push_back(e); }
    uint64_t nextFrame() const;
    std::map<uint64_t, std::vector<Event>> events_;
    Vector2 last_{};
    bool held_ = false;
};

}  // namespace engine
