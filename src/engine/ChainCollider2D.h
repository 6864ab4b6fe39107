// An open chain of two-sided segments through `points` (local space, offset added): the arcs of
// a bend's walls. Box2D's own chain shape collides on one side only, so each segment is a
// separate two-sided edge fixture; a body cannot slip through from the wrong side.
#pragma once
#include <vector>

#include "engine/Collider2D.h"

namespace engine {

class ChainCollider2D : public Collider2D {
public:
    const std::vector<Vector2>& points() const { return points_; }
    void setPoints(std::vector<Vector2> points);
    // Joins the last point back to the first.
    bool closed() const { return closed_; }
    void setClosed(bool closed);

    const char* kindName() const override { return "ChainCollider2D"; }

protected:
    void buildShapes(ShapeSink& sink) const override;

private:
    std::vector<Vector2> points_;
    bool closed_ = false;
};

}  // namespace engine
