// The world items of the lists a painter paints, by square of the world, so a frame looks only at
// the items near the view rather than at every one of a long road. It follows the lists' changes
// (a list says which of its world items were rewritten since the one before it, or that all may
// have moved) and is made again whenever it cannot follow: the road's pieces may be added at its
// end or taken from its start at any time, which relays the list and so rebuilds the index.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/DrawList.h"

namespace engine::sdl {

class WorldItemIndex {
public:
    // Items whose reach is larger than this (lines, particles, big sprites) are always looked at.
    static constexpr float kSquareSide = 16;
    static constexpr float kMaxIndexedReach = kSquareSide / 2;

    // Brings the index up to `list` (the list painted after the last one it saw, or any other).
    void follow(const DrawList& list);
    // The world items that may reach into the box (world units), in list order.
    void near(float minX, float minY, float maxX, float maxY, std::vector<uint32_t>& out) const;
    size_t rebuilds() const { return rebuilds_; }
    // How many of the list's items are the world's: as its registry says, or for a list made by
    // other means, those before the first user-interface item.
    static size_t worldItemsOf(const DrawList& list);

private:
    static constexpr uint64_t kLoose = ~0ull;
    static uint64_t keyOf(const DrawItem& item);
    void rebuild(const DrawList& list);
    void place(uint32_t item, uint64_t key);
    void take(uint32_t item);

    std::unordered_map<uint64_t, std::vector<uint32_t>> squares_;
    std::vector<uint32_t> loose_;
    std::vector<uint64_t> keyOfItem_;
    uint64_t serial_ = 0;
    size_t rebuilds_ = 0;
};

}  // namespace engine::sdl
