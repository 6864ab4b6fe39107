/*
 * Files sprites by the 16-unit square their centre lies in, so a view can be answered from the
 * squares around it. follow() either refiles the items a list names as rewritten or rebuilds
 * everything, and near() then collects candidates. Its results are indices into the list last
 * followed, so follow() must come first for each list.
 */
#include "engine/sdl/WorldItemIndex.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {
int32_t squareAt(float v) {
    const float s = std::floor(v / WorldItemIndex::kSquareSide);
    // The clamp keeps the cast within int32_t; infinities and NaN go to square 0.
    return static_cast<int32_t>(std::isfinite(s) ? std::clamp(s, -1e9f, 1e9f) : 0.0f);
}
// Going through uint32_t stops a negative y from spreading its sign bits over x's half. Square
// (-1, -1) packs to kLoose itself, so its items are filed loose and near() still returns them.
uint64_t pack(int32_t x, int32_t y) { return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y); }
}  // namespace

uint64_t WorldItemIndex::keyOf(const DrawItem& item) {
    if (item.kind != DrawKind::Sprite || item.ui) return kLoose;
    const float reach = 0.5f * std::hypot(item.size.x, item.size.y);
    // Written as a negation so that a NaN size is loose too. An 8 by 8 sprite reaches 5.7 and is
    // indexed; a 16 by 16 one reaches 11.3 and is loose.
    if (!(reach <= kMaxIndexedReach) || !std::isfinite(item.position.x) || !std::isfinite(item.position.y)) return kLoose;
    return pack(squareAt(item.position.x), squareAt(item.position.y));
}

void WorldItemIndex::place(uint32_t item, uint64_t key) {
    keyOfItem_[item] = key;
    if (key == kLoose)
        loose_.push_back(item);
    else
        squares_[key].push_back(item);
}

void WorldItemIndex::take(uint32_t item) {
    const uint64_t key = keyOfItem_[item];
    std::vector<uint32_t>* from = &loose_;
    if (key != kLoose) {
        auto it = squares_.find(key);
        if (it == squares_.end()) return;
        from = &it->second;
    }
    // Removal moves the last entry into the gap, which scrambles the order; near() sorts to make
    // up for it.
    if (auto at = std::find(from->begin(), from->end(), item); at != from->end()) {
        *at = from->back();
        from->pop_back();
    }
}

size_t WorldItemIndex::worldItemsOf(const DrawList& list) {
    if (list.serial != 0) return std::min(list.worldItemCount, list.items.size());
    size_t n = 0;
    while (n < list.items.size() && !list.items[n].ui) ++n;
    return n;
}

void WorldItemIndex::rebuild(const DrawList& list) {
    ++rebuilds_;
    // The emptied squares keep their storage for refilling.
    for (auto& [key, items] : squares_) items.clear();
    loose_.clear();
    const size_t n = worldItemsOf(list);
    keyOfItem_.assign(n, kLoose);
    for (uint32_t i = 0; i < n; ++i) place(i, keyOf(list.items[i]));
    // Squares the road has left stay empty until the next rebuild that finds many of them.
    if (squares_.size() > 4 * n / 3 + 64) std::erase_if(squares_, [](const auto& s) { return s.second.empty(); });
}

void WorldItemIndex::follow(const DrawList& list) {
    // The rewritten ranges tell only what changed since the list just before, so a skipped serial
    // or another item count calls for a rebuild.
    const bool follows = !list.relaid && list.serial != 0 && list.serial == serial_ + 1 &&
                         worldItemsOf(list) == keyOfItem_.size();
    serial_ = list.serial;
    if (!follows) {
        rebuild(list);
        return;
    }
    for (const auto& [first, count] : list.rewritten) {
        for (uint32_t i = first; i < first + count && i < keyOfItem_.size(); ++i) {
            const uint64_t key = keyOf(list.items[i]);
            if (key == keyOfItem_[i]) continue;
            take(i);
            place(i, key);
        }
    }
}

void WorldItemIndex::near(float minX, float minY, float maxX, float maxY, std::vector<uint32_t>& out) const {
    out.assign(loose_.begin(), loose_.end());
    const float m = kMaxIndexedReach;
    // Items are filed by centre, so the box grows by the largest indexed reach: 0 to 32 becomes -8
    // to 40, squares -1 to 2.
    const int32_t x0 = squareAt(minX - m), x1 = squareAt(maxX + m), y0 = squareAt(minY - m), y1 = squareAt(maxY + m);
    // A view far larger than the road's squares would visit more squares than there are items.
    if ((static_cast<int64_t>(x1) - x0 + 1) * (static_cast<int64_t>(y1) - y0 + 1) > static_cast<int64_t>(squares_.size())) {
        for (const auto& [key, items] : squares_) out.insert(out.end(), items.begin(), items.end());
    } else {
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                if (auto it = squares_.find(pack(x, y)); it != squares_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
    // Back to list order, which is the order the painter draws in.
    std::sort(out.begin(), out.end());
}

}  // namespace engine::sdl
