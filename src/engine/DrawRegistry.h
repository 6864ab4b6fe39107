// The World's drawing components, kept from the moment each is added until it is freed, and the
// frame's draw list built from them (see DrawList.h for the order). Last frame's order is kept, so
// a frame in which no sorting order or z changed is put in order in one pass.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Drawn.h"

namespace engine {

class Camera;
class Component;
class GameObject;

class DrawRegistry {
public:
    DrawRegistry() = default;
    DrawRegistry(const DrawRegistry&) = delete;
    DrawRegistry& operator=(const DrawRegistry&) = delete;
    ~DrawRegistry();

    void add(Component& component, const Drawn& drawn);
    void remove(Component& component);
    // Fills `out` with what is shown now through `camera` (none: no camera): the world's drawings,
    // then the canvases.
    void build(DrawList& out, const Camera* camera, uint64_t frame);
    size_t size() const { return entries_.size() - dead_ + canvases_.size(); }

private:
    struct Entry {
        Component* component;  // none once freed
        const Drawn* drawn;
        const GameObject* object;
        uint64_t seq;
        int order;  // as last drawn
        float z;
    };
    struct Key {
        int order;
        float z;
        uint64_t seq;
        uint32_t slot;
        uint32_t firstItem, itemCount;  // what it drew, in the list as drawn in last frame's order
    };
    void compact();
    bool sortKeys();  // false when the keys were in order already

    std::vector<Entry> entries_;  // world drawings, in the order they were added
    std::vector<Entry> canvases_;
    std::vector<uint32_t> order_;  // the world drawings' slots in last frame's order
    size_t orderedUpTo_ = 0;       // slots from here on were added since
    std::vector<Key> keys_;
    std::vector<Key> canvasKeys_;
    std::vector<DrawItem> sorted_;
    uint64_t nextSeq_ = 0;
    size_t dead_ = 0;
};

}  // namespace engine
