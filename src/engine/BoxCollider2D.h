// A solid or trigger rectangle of `size` centred on the collider's offset.
#pragma once
#include "engine/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return size_; }
    void setSize(Vector2 size);

    const char* kindName() const override { return "BoxCollider2D"; }

protected:
    void buildShapes(ShapeSink& sink) const override;

private:
    Vector2 size_{1, 1};
};

}  // namespace engine
