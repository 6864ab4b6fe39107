#include "engine/UiRaycast.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/UiGraphic.h"
#include "engine/World.h"

namespace engine::ui {
namespace {

struct Walk {
    Vector2 point;
    // Used as a stack: visit() pushes a viewport before the children and cuts it off after them,
    // so siblings of the scroll view are not clipped.
    std::vector<const RectTransform*> clips;
    std::vector<Graphic*> drawOrder;
};

bool insideClips(const Walk& w) {
    for (const RectTransform* c : w.clips)
        if (!c->containsScreenPoint(w.point)) return false;
    return true;
}

void visit(GameObject& o, Walk& w) {
    // Skips the whole subtree, so an object marked for destruction stops catching the pointer at
    // once.
    if (!o.activeInHierarchy() || o.pendingDestroy()) return;
    size_t pushed = 0;
    // Graphics on the object itself draw before its children, and a scroll view's own background
    // is not clipped by its viewport.
    auto graphics = o.getComponents<Graphic>();
    for (Graphic* g : graphics) {
        if (!g->isEnabled() || !g->raycastTarget) continue;
        RectTransform* r = g->rectTransform();
        if (r && insideClips(w) && r->containsScreenPoint(w.point)) w.drawOrder.push_back(g);
    }
    if (auto* sv = o.getComponent<ScrollView>(); sv && sv->isEnabled() && sv->clipContent) {
        if (const RectTransform* vp = sv->viewportRect()) {
            w.clips.push_back(vp);
            ++pushed;
        }
    }
    for (Transform* c : o.transform().children()) visit(c->gameObject(), w);
    w.clips.resize(w.clips.size() - pushed);
}

}  // namespace

std::vector<Graphic*> raycastAll(Vector2 screenPoint) {
    World* world = World::currentOrNull();
    if (!world) return {};
    // The world's own list of its canvases, in the order they are drawn: front first is its reverse.
    std::vector<Canvas*> canvases;
    for (Drawn* d : world->canvasesInDrawOrder())
        if (auto* c = dynamic_cast<Canvas*>(d); c && c->isRoot()) canvases.push_back(c);
    std::vector<Graphic*> hits;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        (*it)->refresh();
        Walk w{screenPoint, {}, {}};
        visit((*it)->gameObject(), w);
        hits.insert(hits.end(), w.drawOrder.rbegin(), w.drawOrder.rend());
    }
    return hits;
}

bool isPointerOverUi(Vector2 screenPoint) { return !raycastAll(screenPoint).empty(); }

}  // namespace engine::ui
