// Lays out the active children of a rectangle in a row or a column, in sibling order: each child
// is anchored at the start edge (top for a column, left for a row) and placed after the one
// before it with `spacing` between them and `padding` before the first; the rectangle is sized
// to hold them along that axis. Laid out before the first frame and in every late step, so
// children added at any time (a list filled from data) fall into place.
#pragma once
#include "engine/Behaviour.h"

namespace engine::ui {

class LayoutGroup : public Behaviour {
public:
    enum class Axis { Vertical, Horizontal };
    Axis axis = Axis::Vertical;
    float spacing = 0;
    float padding = 0;
    bool fitContent = true;

    void layout();

    void onStart() override { layout(); }
    void onLateUpdate() override { layout(); }
};

}  // namespace engine::ui
