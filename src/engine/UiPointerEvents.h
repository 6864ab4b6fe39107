// Turns the primary pointer into widget events, once per frame after the behaviours' steps: a
// press picks the front widget under the pointer (the nearest button or toggle at or above the hit
// graphic, and the nearest scroll view for dragging); moving a pressed scroll view by
// `dragThreshold` pixels starts a drag, which cancels the click; a release over the same button or
// toggle clicks it. Made for a world as soon as it holds a widget.
#pragma once
#include "engine/FrameService.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class World;
class Behaviour;
}  // namespace engine

namespace engine::ui {

class ScrollView;

class PointerEvents : public FrameService {
public:
    explicit PointerEvents(World& world);
    ~PointerEvents() override;
    PointerEvents(const PointerEvents&) = delete;
    PointerEvents& operator=(const PointerEvents&) = delete;

    float dragThreshold = 10;  // pixels

    void onFrame(float unscaledDt) override;
    // The button or toggle a press over this point would go to, if any.
    static Behaviour* clickTargetAt(Vector2 screenPoint);
    // The one under the pointer now: looked for again only when the pointer moved or its button
    // changed since the last time (every canvas asks while the pointer is held, every frame).
    static Behaviour* clickTargetUnderPointer(World& world);

private:
    World& world_;
    Ref<Behaviour> pressed_;
    Ref<ScrollView> dragTarget_;
    Vector2 pressPoint_{};
    bool dragging_ = false;
    struct Hover {
        bool known = false;
        Vector2 point{};
        bool held = false;
        Ref<Behaviour> target;
    } hover_;
};

}  // namespace engine::ui
