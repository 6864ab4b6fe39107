// The layout rectangle of a user-interface object, kept beside its Transform. The Transform's
// local position stays the one truth (so transform tweens and layout agree): the anchored position
// is the pivot's offset from the anchor reference point in the parent's rectangle, and reading or
// writing it goes through the local position. Under a canvas, world units are screen pixels.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Rect.h"

namespace engine {

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    Vector2 anchoredPosition() const;
    void setAnchoredPosition(Vector2 p);
    // The rectangle in local units, relative to the pivot (a pivot at the centre gives x = -w / 2).
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // Sets sizeDelta so that the rectangle has this size.
    void setSize(Vector2 s);
    // The rectangle's bounds in world units: screen pixels under a canvas.
    Rect screenRect() const;
    // Whether a screen point falls inside the rectangle (turned and scaled with the object);
    // a rectangle scaled to nothing contains nothing.
    bool containsScreenPoint(Vector2 p) const;
    // The parent's rectangle, or nullptr at the top of a layout.
    RectTransform* parentRect() const;

private:
    Vector2 anchorReference() const;  // in the parent's local units
};

}  // namespace engine
