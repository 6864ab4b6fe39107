/*
 * Emits an edge for each neighbouring pair of points: 4 points give 3 edges, or 4 when closed;
 * fewer than 3 never close.
 */
#include "engine/ChainCollider2D.h"

namespace engine {

void ChainCollider2D::setPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    changed();
}

void ChainCollider2D::setClosed(bool closed) {
    closed_ = closed;
    changed();
}

void ChainCollider2D::buildShapes(ShapeSink& sink) const {
    for (size_t i = 1; i < points_.size(); ++i) sink.edge(points_[i - 1], points_[i]);
    if (closed_ && points_.size() > 2) sink.edge(points_.back(), points_.front());
}

}  // namespace engine
