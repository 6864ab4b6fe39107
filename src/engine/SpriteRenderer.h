// Draws a sprite at its object's transform. Drawing order: higher sortingOrder over lower, then
// the farther z first. In Natural mode the sprite keeps its natural size (times the transform's
// scale); Sized stretches it to `size`, Tiled repeats it over `size`.
#pragma once
#include "engine/Component.h"
#include "engine/Drawn.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace engine {

enum class SpriteDrawMode { Natural, Sized, Tiled };

class SpriteRenderer : public Component, public Drawn {
public:
    Sprite sprite;
    Color color = Color::white();
    SpriteDrawMode drawMode = SpriteDrawMode::Natural;
    Vector2 size{1, 1};
    // sortingOrder: from Drawn.
    bool flipX = false;
    bool flipY = false;

    // The size it is drawn at before the transform's scale.
    Vector2 drawnSize() const { return drawMode == SpriteDrawMode::Natural ? sprite.size : size; }

    void addDrawItems(DrawList& list) const override;
};

}  // namespace engine
