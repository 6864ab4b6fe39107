// A scrolling area: the pointer drags its content inside the viewport (clamped at the ends, on the
// axes that are on). The normalised position is 0..1 per axis: x 0 shows the content's left end,
// y 1 its top. Any change of the content's place, by a drag or by code, is reported once per frame
// through onValueChanged in the late step; onBeginDrag fires when a press on it starts to move.
#pragma once
#include "engine/Action.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"

namespace engine::ui {

class ScrollView : public Behaviour {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    bool clipContent = true;  // the pointer does not reach content outside the viewport
    // After a drag the content glides on at the drag's speed, slowing to this share of its speed
    // per second, and stops at the ends.
    bool inertia = false;
    float decelerationRate = 0.135f;
    // A mouse wheel notch over the view moves a vertical list this far (viewport units).
    float wheelStep = 160;

    Action<Vector2> onValueChanged;
    Action<> onBeginDrag;
    Action<> onEndDrag;

    Vector2 normalizedPosition() const;
    // Moves the content; each axis clamped to 0..1 (an axis with nothing hidden does not move).
    void setNormalizedPosition(Vector2 n);
    RectTransform* viewportRect() const;
    // Scrolls as little as it takes for a screen rectangle of the content (a widget in it) to lie
    // inside the viewport, as far as the ends allow.
    void scrollToShow(const Rect& screenRect);

    // Pointer gestures, fed by the pointer events (or a tool).
    void beginDrag(Vector2 screenPoint);
    void drag(Vector2 screenPoint);
    void endDrag();
    bool dragging() const { return dragging_; }

    void onCreate() override;
    void onStart() override;
    void onLateUpdate() override;

private:
    struct Bounds {
        Rect view, content;
    };
    bool bounds(Bounds& out) const;  // in the viewport's local units
    void moveContent(Vector2 viewportLocalOffset);
    // The wheel is over this view and not over something drawn in front of it.
    bool underWheel() const;

    Vector2 last_{};
    Vector2 lastPointer_{};
    Vector2 velocity_{};  // viewport units per second
    bool dragging_ = false;
};

}  // namespace engine::ui
