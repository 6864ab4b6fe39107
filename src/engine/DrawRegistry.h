// The World's drawing components, kept from the moment each is added until it is freed, and the
// frame's draw list built from them (see DrawList.h for the order).
//
// The world's items are kept in draw order from frame to frame. A frame asks again only the
// drawings told of a change (redraw: a setting assigned, the object moved, shown or hidden) and
// those drawn each frame; when their items keep their number they are written over their old
// ones, otherwise the order is sorted again from last frame's (nearly sorted) and the items laid
// out anew. A list built into before is brought up to date with what changed since. When much
// changed, writing over costs more than asking everyone: that frame is built straight into its
// list, in last frame's order, and what is kept is made again in the next calm frame.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Drawn.h"

namespace engine {

class Camera;
class Component;
class GameObject;
class Transform;

class DrawRegistry {
public:
    DrawRegistry() = default;
    DrawRegistry(const DrawRegistry&) = delete;
    DrawRegistry& operator=(const DrawRegistry&) = delete;
    ~DrawRegistry();

    void add(Component& component, Drawn& drawn);
    void remove(Drawn& drawn);
    void redraw(uint32_t slot);
    // The object's pose or whether it is shown changed: every drawing on it is asked again.
    void objectChanged(const Transform& t) {
        if (askEveryone_)
            ++changes_;
        else
            redrawObject(t);
    }

    // Fills `out` with what is shown now through `camera` (none: no camera): the world's drawings,
    // then the canvases.
    void build(DrawList& out, const Camera* camera, uint64_t frame);
    // The same list made from the drawings alone, keeping nothing (what build must equal).
    void buildAfresh(DrawList& out, const Camera* camera, uint64_t frame) const;
    size_t size() const { return entries_.size() - dead_ + canvases_.size(); }
    // Only the list's frame, screen size and camera, its items left as they are.
    void header(DrawList& out, const Camera* camera, uint64_t frame) const;
    // The canvases shown now, in the order they are drawn (the lower order first, ties in the
    // order they were added): what lies under the pointer is looked for among these alone.
    std::vector<Drawn*> canvasesInDrawOrder() const;

private:
    static constexpr uint32_t kNone = ~0u;
    struct Entry {
        Component* component;  // none once freed
        Drawn* drawn;
        GameObject* object;
        uint64_t seq;
        int order;  // as last drawn: a hidden drawing keeps its place
        float z;
        uint32_t first = 0, count = 0;            // its items in kept_
        uint32_t freshFirst = 0, freshCount = 0;  // in fresh_, when its new items did not fit its place
        bool fresh = false;
        bool laidOut = false;  // has its place in kept_
    };
    // What marking a drawing changed reads and writes, apart from the entries so it touches little.
    struct Mark {
        uint32_t nextOnObject = kNone;
        bool stale = false;    // on stale_
        bool ignored = false;  // freed, or asked every frame anyway
    };
    struct Key {
        int order;
        float z;
        uint64_t seq;
        uint32_t slot;
    };
    struct Patch {
        uint64_t version;
        uint32_t slot, count;
    };
    void redrawObject(const Transform& t);
    void ask(uint32_t slot, uint64_t version);
    void askEveryone(DrawList& into);
    void layOut();
    bool sortKeys();  // false when the keys were in order already
    void compact();
    void copyWorldTo(DrawList& out) const;
    void addCanvases(DrawList& out) const;
    void link(uint32_t slot);
    void unlink(uint32_t slot);

    std::vector<Entry> entries_;  // world drawings, in the order they were added
    std::vector<Mark> marks_;     // one per entry
    std::vector<Entry> canvases_;
    std::vector<uint32_t> order_;  // the world drawings' slots in last frame's order
    size_t orderedUpTo_ = 0;       // slots from here on were added since
    std::vector<uint32_t> stale_;
    std::vector<uint32_t> eachFrame_;
    std::vector<Key> keys_;
    DrawList kept_, fresh_, next_, asked_;  // world items only
    // Items written over in kept_ since the epoch began; a list of an older epoch is copied whole.
    std::vector<Patch> patches_;
    size_t keptExtrasAtLayout_ = 0;  // details, points and particles then (the rest is spent)
    bool layoutNeeded_ = false;
    bool wrote_ = false;
    bool keptValid_ = false;    // false: the last frame was built straight into its list
    // The next frame asks everyone (so much changed, or the last frame was built straight into its
    // list): marks are moot, only their number tells whether the frame is busy.
    bool askEveryone_ = false;
    size_t changes_ = 0;
    uint64_t epoch_ = 0, version_ = 0;
    uint64_t builds_ = 0;
    uint64_t nextSeq_ = 0;
    size_t dead_ = 0;
};

}  // namespace engine
