// Draws a sprite at its object's transform. Drawing order: higher sortingOrder over lower, then
// the farther z first. In Natural mode the sprite keeps its natural size (times the transform's
// scale); Sized stretches it to `size`, Tiled repeats it over `size`. Its item is kept from frame to
// frame: the settings are DrawnFields (assign a whole value), and moves redraw it.
#pragma once
#include "engine/Component.h"
#include "engine/Drawn.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace engine {

enum class SpriteDrawMode { Natural, Sized, Tiled };

class SpriteRenderer : public Component, public Drawn {
public:
    DrawnField<Sprite> sprite{this};
    DrawnField<Color> color{this, Color::white()};
    DrawnField<SpriteDrawMode> drawMode{this, SpriteDrawMode::Natural};
    DrawnField<Vector2> size{this, {1, 1}};
    // sortingOrder: from Drawn.
    DrawnField<bool> flipX{this, false};
    DrawnField<bool> flipY{this, false};

    // The size it is drawn at before the transform's scale.
    Vector2 drawnSize() const { return drawMode.get() == SpriteDrawMode::Natural ? sprite.get().size : size.get(); }

    bool drawnEachFrame() const override { return false; }
    void addDrawItems(DrawList& list) const override;
};

}  // namespace engine
