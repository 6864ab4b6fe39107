/*
 * Plays scripted pointer events, queued by frame number, into a world's input. The scheduling
 * calls append to one ordered map, and pump() drains it through feed() up to the world's current
 * frame count. Events of the same frame play in the order they were added.
 */
#include "engine/PointerScript.h"

#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

uint64_t PointerScript::nextFrame() const { return Time::frameCount(); }

void PointerScript::pressAt(uint64_t frame, Vector2 pos) { add(frame, {Kind::Press, pos, true}); }
void PointerScript::releaseAt(uint64_t frame) { add(frame, {Kind::Release, {}, false}); }
void PointerScript::releaseAt(uint64_t frame, Vector2 pos) { add(frame, {Kind::Release, pos, true}); }
void PointerScript::moveAt(uint64_t frame, Vector2 pos) { add(frame, {Kind::Move, pos, true}); }
// Zero frames count as one, so the release never shares the press's frame: holdAt(10, 0, p)
// releases at 11, holdAt(10, 3, p) at 13.
void PointerScript::holdAt(uint64_t frame, uint64_t frames, Vector2 pos) {
    pressAt(frame, pos);
    releaseAt(frame + (frames == 0 ? 1 : frames));
}
void PointerScript::press(Vector2 pos, double ageSeconds) { add(nextFrame(), {Kind::Press, pos, true, ageSeconds}); }
void PointerScript::release(double ageSeconds) { add(nextFrame(), {Kind::Release, {}, false, ageSeconds}); }
void PointerScript::moveTo(Vector2 pos) { moveAt(nextFrame(), pos); }
void PointerScript::hold(uint64_t frames, Vector2 pos) { holdAt(nextFrame(), frames, pos); }

void PointerScript::feed(Input& input, uint64_t frame) {
    // Events scheduled for a frame already past are fed too, late but still in frame order.
    while (!events_.empty() && events_.begin()->first <= frame) {
        for (const Event& e : events_.begin()->second) {
            // A release given no position happens where the latest fed event left the pointer.
            Vector2 pos = e.hasPos ? e.pos : last_;
            last_ = pos;
            switch (e.kind) {
                case Kind::Press: input.pointerPressed(pos, e.age); held_ = true; break;
                case Kind::Release: input.pointerReleased(pos, e.age); held_ = false; break;
                case Kind::Move: input.pointerMoved(pos); break;
            }
        }
        events_.erase(events_.begin());
    }
}

void PointerScript::pump(World& world) { feed(world.input(), world.timeState().frameCount); }

}  // namespace engine
