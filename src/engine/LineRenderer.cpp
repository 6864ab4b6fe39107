/*
 * Keeps a list of points behind index checks and, when drawn, appends them to the draw list's
 * shared point array. The draw item's detail refers to them by first index and count, so several
 * lines can share that array. A refused call logs an error and leaves the points as they were.
 */
#include "engine/LineRenderer.h"

#include <string>

#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

void LineRenderer::setPositionCount(int n) {
    // Checked before the cast to size_t below, which would turn -1 into a huge size.
    if (n < 0) {
        log::error("Line renderer of " + gameObject().name() + ": point count must be 0 or more, not " +
                   std::to_string(n));
        return;
    }
    positions_.resize(static_cast<size_t>(n));
}

void LineRenderer::setPosition(int index, Vector3 p) {
    if (index < 0 || index >= positionCount()) {
        log::error("Line renderer of " + gameObject().name() + ": point " + std::to_string(index) +
                   " is out of range (it has " + std::to_string(positionCount()) + ")");
        return;
    }
    positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::position(int index) const {
    if (index < 0 || index >= positionCount()) {
        log::error("Line renderer of " + gameObject().name() + ": point " + std::to_string(index) +
                   " is out of range (it has " + std::to_string(positionCount()) + ")");
        return {};
    }
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::addDrawItems(DrawList& list) const {
    DrawDetail* d;
    DrawItem& item = list.addWithDetail(d);
    item.kind = DrawKind::Line;
    item.object = gameObject().id();
    const Transform::Pose pose = transform().worldPose();
    item.position = pose.position;
    item.rotation = pose.rotation;
    // Local points are copied untransformed and flagged as local, with the scale passed along;
    // world points need neither.
    if (!useWorldSpace) {
        d->localScale = {pose.scale.x, pose.scale.y};
        d->localPoints = true;
    }
    item.color = color;
    d->width = width;
    // Read before the insert below: with 10 points already in the list, this line starts at index
    // 10.
    d->firstPoint = static_cast<uint32_t>(list.points.size());
    d->pointCount = static_cast<uint32_t>(positions_.size());
    list.points.insert(list.points.end(), positions_.begin(), positions_.end());
}

}  // namespace engine
