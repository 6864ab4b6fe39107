/*
 * Turns the size into four corners around the local origin: size 2 x 1 runs from (-1, -0.5) to (1,
 * 0.5).
 */
#include "engine/BoxCollider2D.h"

namespace engine {

void BoxCollider2D::setSize(Vector2 size) {
    size_ = size;
    changed();
}

void BoxCollider2D::buildShapes(ShapeSink& sink) const {
    float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
    sink.polygon({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}});
}

}  // namespace engine
