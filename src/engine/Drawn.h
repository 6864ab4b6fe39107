// A component that puts items on the draw list. The World keeps every one in a registry from the
// moment it is added until it goes, so a frame's list is built without looking at any other
// component.
#pragma once

namespace engine {

struct DrawList;

class Drawn {
public:
    virtual ~Drawn() = default;

    // World drawings are sorted by this order, then the farther z first; canvases by theirs.
    int sortingOrder = 0;

    // A canvas: drawn after the world, the lower order first.
    virtual bool drawnOverWorld() const { return false; }
    // Appends what it shows now; called only while it is enabled on an active object.
    virtual void addDrawItems(DrawList& list) const = 0;
};

}  // namespace engine
