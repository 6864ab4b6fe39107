/*
 * Fits a root canvas to the screen and turns the objects under it into draw items. refresh derives
 * the root's position, scale and rectangle from the screen size; addDrawItems walks the tree depth
 * first, adding an object's graphics before its children's. One UiWalk is shared by the whole
 * walk, and its clip is narrowed on entering a scroll view and put back on leaving. Both refresh
 * and addDrawItems do nothing on a canvas that has another above it.
 */
#include "engine/Canvas.h"

#include <cmath>

#include "engine/Button.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/TextLabel.h"
#include "engine/Toggle.h"
#include "engine/UiPointerEvents.h"

namespace engine {

float Canvas::scaleFactor(Vector2 screenSize) const {
    if (!scaleWithScreenSize || referenceSize.x <= 0 || referenceSize.y <= 0 || screenSize.x <= 0 ||
        screenSize.y <= 0)
        return 1.0f;
    float m = clamp01(matchHeight);
    float logW = std::log2(screenSize.x / referenceSize.x);
    float logH = std::log2(screenSize.y / referenceSize.y);
    // Mixing logarithms gives a weighted geometric mean of the two ratios. For a 1080 x 1920
    // reference on a 2160 x 1920 screen, logW is 1 and logH is 0: a match of 0 gives 2, 0.5 gives
    // about 1.41, and 1 gives 1.
    return std::exp2(logW + (logH - logW) * m);
}

bool Canvas::isRoot() const {
    // A Canvas component on any ancestor counts, even a disabled one.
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
    // The transform is written only where it differs, so a refresh on an unchanged screen leaves
    // it alone.
    if (t.position() != pos) t.setPosition(pos);
    if (t.localScale() != Vector3{s, s, 1}) t.setLocalScale({s, s, 1});
    if (t.rotation() != 0) t.setRotation(0);
    if (auto* r = gameObject().getComponent<RectTransform>()) {
        r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
        // Dividing by the scale makes the scaled rectangle cover the screen exactly: 2160 pixels
        // at a factor of 2 are 1080 canvas units.
        r->sizeDelta = screen / s;
    }
}

namespace {

// Looks of the widgets' states: a pressed one darkens, one that cannot be used greys out; the look
// reaches the pictures and labels under the widget.
constexpr float kPressedShade = 0.75f;
constexpr float kDisabledShade = 0.5f, kDisabledAlpha = 0.7f;

struct UiWalk {
    DrawList& list;
    const void* pressedTarget;
    float textScale = 1;
    bool clipped = false;
    Rect clip;
};

Color shaded(Color c, bool pressed, bool disabled) {
    if (pressed) c = {c.r * kPressedShade, c.g * kPressedShade, c.b * kPressedShade, c.a};
    if (disabled) c = {c.r * kDisabledShade, c.g * kDisabledShade, c.b * kDisabledShade, c.a * kDisabledAlpha};
    return c;
}

void drawGraphic(const ui::Graphic& g, const RectTransform& r, UiWalk& w, bool pressed, bool disabled) {
    auto* image = dynamic_cast<const ui::Image*>(&g);
    auto* text = image ? nullptr : dynamic_cast<const ui::TextLabel*>(&g);
    if (!image && !text) return;  // a graphic of a kind nothing draws
    const Rect area = r.screenRect();
    DrawDetail* d;
    DrawItem& item = w.list.addWithDetail(d);
    item.ui = true;
    item.object = g.gameObject().id();
    item.position = {area.center().x, area.center().y, 0};
    item.size = area.size();
    d->clipped = w.clipped;
    d->clip = w.clip;
    if (image) {
        item.kind = DrawKind::Image;
        item.image = image->sprite.image();
        item.color = shaded(g.color, pressed, disabled);
        d->filled = image->type == ui::ImageType::Filled;
        d->fillMethod = static_cast<uint8_t>(image->fillMethod);
        d->fillAmount = image->fillAmount();
        d->preserveAspect = image->preserveAspect;
    } else {
        item.kind = DrawKind::Text;
        // A label ignores the pressed shade and takes only the disabled one.
        item.color = shaded(g.color, false, disabled);
        d->text = text->text;
        d->fontSize = text->fontSize;
        // The label's world scale holds the canvas's own (canvas units to pixels) already: the
        // text is as many pixels tall as the art around it at any screen size.
        const float scale = std::fabs(r.transform().lossyScale().y) * w.textScale;
        // A font size of 40 at a scale of 1.5 becomes 60 pixels; a label scaled to almost nothing
        // gets 0.
        d->fontPixels = scale < 1e-3f ? 0 : static_cast<int>(std::lround(static_cast<float>(text->fontSize) * scale));
        d->alignment = static_cast<uint8_t>(text->alignment);
        d->fontStyle = static_cast<uint8_t>(text->fontStyle);
    }
}

// An object's own graphics (images, then labels) before its children's; a scroll view's own
// background is not clipped by its viewport, its content is.
void drawUi(const GameObject& o, UiWalk& w, bool pressedLook) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!o.activeInHierarchy() || o.destroyed()) return;
    auto* button = o.getComponent<ui::Button>();
    auto* toggle = o.getComponent<ui::Toggle>();
    const void* widget = button ? static_cast<const void*>(button) : static_cast<const void*>(toggle);
    // Only a live widget with interactable off greys out; one whose component is itself disabled
    // keeps its normal look.
    const bool disabled = (button && button->isActiveAndEnabled() && !button->interactable) ||
                          (toggle && toggle->isActiveAndEnabled() && !toggle->interactable);
    // The look comes down from a pressed ancestor or starts here. Testing `widget` first keeps an
    // object without one from matching a null target.
    const bool pressed = pressedLook || (widget && widget == w.pressedTarget);
    const auto graphics = o.getComponents<ui::Graphic>();
    for (const ui::Graphic* g : graphics)
        if (g->isEnabled() && dynamic_cast<const ui::Image*>(g))
            if (const RectTransform* r = g->rectTransform()) drawGraphic(*g, *r, w, pressed, disabled);
    for (const ui::Graphic* g : graphics)
        if (g->isEnabled() && !dynamic_cast<const ui::Image*>(g))
            if (const RectTransform* r = g->rectTransform()) drawGraphic(*g, *r, w, pressed, disabled);
    const bool wasClipped = w.clipped;
    const Rect wasClip = w.clip;
    if (auto* sv = o.getComponent<ui::ScrollView>(); sv && sv->isActiveAndEnabled() && sv->clipContent) {
        if (const RectTransform* vp = sv->viewportRect()) {
            const Rect r = vp->screenRect();
            // Inside another scroll view the clip is the overlap of both viewports, so inner
            // content cannot show outside the outer one.
            w.clip = w.clipped ? Rect::intersection(w.clip, r) : r;
            w.clipped = true;
        }
    }
    for (const Transform* c : o.transform().children())
        if (c) drawUi(c->gameObject(), w, pressed);
    // Siblings are drawn next with the same UiWalk, so this object's viewport must not stay in it.
    w.clipped = wasClipped;
    w.clip = wasClip;
}

}  // namespace

void Canvas::addDrawItems(DrawList& list) const {
    if (!isRoot()) return;
    // The target is looked up once for the whole walk, and only while the pointer is held;
    // otherwise null means that nothing is pressed.
    const void* pressedTarget = Input::pointerHeld() ? ui::PointerEvents::clickTargetUnderPointer(gameObject().world()) : nullptr;
    UiWalk w{list, pressedTarget};
    w.textScale = textScale;
    drawUi(gameObject(), w, false);
}

}  // namespace engine
