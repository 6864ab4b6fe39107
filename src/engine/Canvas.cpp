#include "engine/Canvas.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine {

float Canvas::scaleFactor(Vector2 screenSize) const {
    if (!scaleWithScreenSize || referenceSize.x <= 0 || referenceSize.y <= 0 || screenSize.x <= 0 ||
        screenSize.y <= 0)
        return 1.0f;
    float m = clamp01(matchHeight);
    float logW = std::log2(screenSize.x / referenceSize.x);
    float logH = std::log2(screenSize.y / referenceSize.y);
    return std::exp2(logW + (logH - logW) * m);
}

bool Canvas::isRoot() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().getComponent<Canvas>()) return false;
    return true;
}

void Canvas::refresh() {
    if (!isRoot()) return;
    Vector2 screen = Screen::size();
    float s = scaleFactor(screen);
    Transform& t = transform();
    Vector3 pos{screen.x * 0.5f, screen.y * 0.5f, t.position().z};
    if (t.position() != pos) t.setPosition(pos);
    if (t.localScale() != Vector3{s, s, 1}) t.setLocalScale({s, s, 1});
    if (t.rotation() != 0) t.setRotation(0);
    if (auto* r = gameObject().getComponent<RectTransform>()) {
        r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
        r->sizeDelta = screen / s;
    }
}

}  // namespace engine
