// A polyline through its points (world space unless useWorldSpace is off), drawn with one width
// and colour. Points are set by index; an index out of range is refused with an error.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Drawn.h"
#include "engine/Math.h"

namespace engine {

class LineRenderer : public Component, public Drawn {
public:
    float width = 0.1f;
    Color color = Color::white();
    // sortingOrder: from Drawn.
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Growing keeps the points there are and adds points at the origin; negative counts are refused.
    void setPositionCount(int n);
    void setPosition(int index, Vector3 p);
    Vector3 position(int index) const;  // the origin (and an error) when out of range
    const std::vector<Vector3>& positions() const { return positions_; }
    void setPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
    // Appends one point (a trail laid point by point).
    void addPosition(Vector3 p) { positions_.push_back(p); }

    void addDrawItems(DrawList& list) const override;

private:
    std::vector<Vector3> positions_;
};

}  // namespace engine
