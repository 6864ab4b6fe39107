/*
 * Emits one circle at the local origin and reports radius changes through changed().
 */
#include "engine/CircleCollider2D.h"

namespace engine {

void CircleCollider2D::setRadius(float radius) {
    radius_ = radius;
    changed();
}

void CircleCollider2D::buildShapes(ShapeSink& sink) const { sink.circle({0, 0}, radius_); }

}  // namespace engine
