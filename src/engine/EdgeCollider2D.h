// A polyline of two-sided segments through `points` (local space, offset added). Each segment is
// its own fixture, so the wall stops a body from either side.
#pragma once
#include <vector>

#include "engine/Collider2D.h"

namespace engine {

class EdgeCollider2D : public Collider2D {
public:
    EdgeCollider2D();  // one unit long along x, centred
    const std::vector<Vector2>& points() const { return points_; }
    void setPoints(std::vector<Vector2> points);

    const char* kindName() const override { return "EdgeCollider2D"; }

protected:
    void buildShapes(ShapeSink& sink) const override;

private:
    std::vector<Vector2> points_;
};

}  // namespace engine
