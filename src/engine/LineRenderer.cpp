#include "engine/LineRenderer.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

void LineRenderer::setPositionCount(int n) {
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

}  // namespace engine
