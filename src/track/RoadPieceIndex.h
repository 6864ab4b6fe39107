// The road's pieces (the straights and bends among the road root's children) by the square of a
// grid their centres lie in, so a question about the pieces near the car looks at a few squares
// on a road of any length. Built again whenever the road's number of children changes; the
// pieces themselves stand still once laid.
#pragma once
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

class RoadPieceIndex {
public:
    // Calls f(piece transform, is a straight) for every piece whose centre may lie within
    // `radius` of `at` (some farther ones too: the caller measures).
    template <class F>
    void forEachNear(engine::Transform& road, engine::Vector2 at, float radius, F&& f) {
        if (&road != road_.get() || road.childCount() != children_) rebuild(road);
        const int64_t x0 = square(at.x - radius), x1 = square(at.x + radius);
        const int64_t y0 = square(at.y - radius), y1 = square(at.y + radius);
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y) {
                auto it = squares_.find(key(x, y));
                if (it == squares_.end()) continue;
                for (const Piece& p : it->second)
                    if (engine::Transform* t = p.transform.get()) f(*t, p.straight);
            }
    }

private:
    struct Piece {
        engine::Ref<engine::Transform> transform;
        bool straight = false;
    };
    static constexpr float kSquare = 16;
    static int64_t square(float v) {
        const float s = std::floor(v / kSquare);
        return std::isfinite(s) ? static_cast<int64_t>(std::fmax(-1e9f, std::fmin(1e9f, s))) : 0;
    }
    static uint64_t key(int64_t x, int64_t y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }
    void rebuild(engine::Transform& road);

    engine::Ref<engine::Transform> road_;
    int children_ = 0;
    std::unordered_map<uint64_t, std::vector<Piece>> squares_;
};
