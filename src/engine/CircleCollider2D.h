// A solid or trigger circle of `radius` around the collider's offset; the radius scales with the
// larger of the object's x and y scale.
#pragma once
#include "engine/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);

    const char* kindName() const override { return "CircleCollider2D"; }

protected:
    void buildShapes(ShapeSink& sink) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
