// A component that puts items on the draw list. The World keeps every one in a registry from the
// moment it is added until it goes, so a frame's list is built without looking at any other
// component. A drawing that keeps its items from frame to frame (drawnEachFrame false) is drawn
// again only when told it changed: its settings are DrawnFields, and its object's moves,
// activation and its own enabling tell the registry too.
#pragma once
#include <cstdint>
#include <utility>

namespace engine {

struct DrawList;
class Drawn;
class DrawRegistry;

// A drawing's setting that reads like the plain value; assigning it has the drawing drawn afresh
// in the next list. Reads give the value only, so a part of it cannot change unseen: assign the
// whole (`r.size = {r.size.get().x, 2}`).
template <class T>
class DrawnField {
public:
    explicit DrawnField(Drawn* owner, T value = T{})
        : value_(std::move(value)),
          back_(static_cast<uint16_t>(reinterpret_cast<const char*>(this) - reinterpret_cast<const char*>(owner))) {}
    DrawnField(const DrawnField&) = delete;
    DrawnField& operator=(const DrawnField& o) { return *this = o.value_; }
    DrawnField& operator=(T v);
    operator const T&() const { return value_; }
    const T& get() const { return value_; }

private:
    T value_;
    // How far its drawing lies before it: a pointer per field would make a sprite renderer a
    // cache line longer, and a busy frame reads every renderer.
    uint16_t back_;
};

class Drawn {
public:
    Drawn() = default;
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;
    virtual ~Drawn();

    // World drawings are sorted by this order, then the farther z first; canvases by theirs.
    DrawnField<int> sortingOrder{this, 0};

    // A canvas: drawn after the world, the lower order first.
    virtual bool drawnOverWorld() const { return false; }
    // True: its items are asked for in every frame (what changes by itself: particles, lines set
    // point by point). False: the items of the last time are shown until redraw() is called.
    virtual bool drawnEachFrame() const { return true; }
    // Appends what it shows now; called only while it is enabled on an active object.
    virtual void addDrawItems(DrawList& list) const = 0;

    // What it shows changed: the next list asks it again.
    void redraw();

private:
    friend class DrawRegistry;
    DrawRegistry* registry_ = nullptr;  // set while a registry holds it
    uint32_t slot_ = 0;
};

template <class T>
DrawnField<T>& DrawnField<T>::operator=(T v) {
    value_ = std::move(v);
    reinterpret_cast<Drawn*>(reinterpret_cast<char*>(this) - back_)->redraw();
    return *this;
}

}  // namespace engine
