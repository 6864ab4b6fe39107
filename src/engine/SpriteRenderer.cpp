/*
 * Turns the sprite's settings and the object's world pose into one draw item, with an extra detail
 * record in Tiled mode.
 */
#include "engine/SpriteRenderer.h"

#include <cmath>

#include "engine/DrawList.h"
#include "engine/GameObject.h"

namespace engine {

void SpriteRenderer::addDrawItems(DrawList& list) const {
    const Transform::Pose pose = transform().worldPose();
    DrawDetail* d = nullptr;
    const Sprite& picture = sprite;
    DrawItem& item = drawMode.get() == SpriteDrawMode::Tiled ? list.addWithDetail(d) : list.items.emplace_back();
    // The tile size drops the scale's sign, while item.size below keeps it: a picture 3 wide at
    // scale x -2 gives tiles 6 wide.
    if (d) d->tileSize = {picture.size.x * std::fabs(pose.scale.x), picture.size.y * std::fabs(pose.scale.y)};
    item.kind = DrawKind::Sprite;
    item.image = picture.image();
    item.object = gameObject().id();
    item.position = pose.position;
    item.rotation = pose.rotation;
    const Vector2 drawn = drawnSize();
    item.size = {drawn.x * pose.scale.x, drawn.y * pose.scale.y};
    item.color = color;
    item.drawMode = static_cast<uint8_t>(drawMode.get());
    item.flipX = flipX;
    item.flipY = flipY;
}

}  // namespace engine
