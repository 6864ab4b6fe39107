/*
 * Restacks the pictures one level below allWays; an empty reference or a child without a picture
 * is passed over.
 */
#include "track/Roundabout.h"

#include "engine/SpriteRenderer.h"

void Roundabout::SetAllWaysLayer(int layer) {
    engine::GameObject* ways = allWays.get();
    if (!ways) return;
    for (engine::Transform* child : ways->transform().children())
        if (auto* picture = child->gameObject().getComponent<engine::SpriteRenderer>()) picture->sortingOrder = layer;
}
