/*
 * Stores a polyline and hands the sink one edge per neighbouring pair of points.
 */
#include "engine/EdgeCollider2D.h"

namespace engine {

EdgeCollider2D::EdgeCollider2D() { points_ = {Vector2(-0.5f, 0), Vector2(0.5f, 0)}; }

void EdgeCollider2D::setPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    changed();
}

void EdgeCollider2D::buildShapes(ShapeSink& sink) const {
    // Three points give two edges; fewer than two give none.
    for (size_t i = 1; i < points_.size(); ++i) sink.edge(points_[i - 1], points_[i]);
}

}  // namespace engine
