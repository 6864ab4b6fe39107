#include "engine/sdl/WorldPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/AdvertOverlay.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/DrawOrder.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleEmitter.h"
#include "engine/ScrollView.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "engine/UiPointerEvents.h"
#include "engine/World.h"

namespace engine::sdl {

namespace {

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color sdlColour(const Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

constexpr SDL_FRect kWholeTexture{0, 0, 1, 1};
// Looks of the widgets' states: a pressed one darkens, one that cannot be used greys out.
constexpr float kPressedShade = 0.75f;
constexpr float kDisabledShade = 0.5f, kDisabledAlpha = 0.7f;

// The camera's view as an affine map from world units to target pixels.
struct View {
    Vector2 eye;
    float cos = 1, sin = 0;  // of minus the camera's turn
    float pixelsPerUnit = 1;
    Vector2 half;             // of the view, in world units (the turn's reach included)
    Vector2 centre;           // on the target
    SDL_FPoint map(Vector2 w) const {
        float dx = w.x - eye.x, dy = w.y - eye.y;
        float x = dx * cos - dy * sin, y = dx * sin + dy * cos;
        return {centre.x + x * pixelsPerUnit, centre.y - y * pixelsPerUnit};
    }
    bool visible(Vector2 w, float radius) const {
        return std::fabs(w.x - eye.x) <= half.x + radius && std::fabs(w.y - eye.y) <= half.y + radius;
    }
};

}  // namespace

WorldPainter::WorldPainter(SDL_Renderer* renderer, std::string assetsFolder, std::string fontFolder)
    : renderer_(renderer), textures_(renderer, assetsFolder + "/sprites"), texts_(renderer, std::move(fontFolder)) {}

SDL_FPoint WorldPainter::toTarget(Vector2 p) const {
    return {static_cast<float>(viewport_.x) + p.x, static_cast<float>(viewport_.y) + (screen_.y - p.y)};
}

void WorldPainter::flush() {
    if (!indices_.empty()) {
        SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
        ++stats_.batches;
    }
    vertices_.clear();
    indices_.clear();
}

void WorldPainter::drawQuad(SDL_Texture* texture, const Quad& q, SDL_FRect uv, SDL_Color colour, bool opaque) {
    if (colour.a == 0) return;
    const bool blends = !(opaque && colour.a == 255);
    if (texture != batchTexture_ || blends != batchBlends_) {
        flush();
        batchTexture_ = texture;
        batchBlends_ = blends;
        if (texture) SDL_SetTextureBlendMode(texture, blends ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    const int base = static_cast<int>(vertices_.size());
    const SDL_FPoint tex[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
    for (int i = 0; i < 4; ++i) vertices_.push_back({q.p[i], colour, tex[i]});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    ++stats_.quads;
}

void WorldPainter::paint(World& world, SDL_Rect viewport) {
    stats_ = {};
    viewport_ = viewport;
    screen_ = {static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
    batchTexture_ = nullptr;

    Camera* camera = Camera::main();
    Color background = camera ? camera->backgroundColor : Color::black();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Color bg = sdlColour(background);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer_, &viewport);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    if (camera) paintWorld(world, *camera);
    paintUi(world);
    paintAdvert(world);
    flush();
    texts_.endFrame();
}

void WorldPainter::paintWorld(World& world, const Camera& camera) {
    const Transform& ct = camera.transform();
    View view;
    view.eye = ct.position().xy();
    float a = -ct.rotation() * kDeg2Rad;
    view.cos = std::cos(a);
    view.sin = std::sin(a);
    view.pixelsPerUnit = camera.orthographicSize > 0 ? screen_.y / (2 * camera.orthographicSize) : 1;
    float hw = camera.halfWidth(screen_), hh = camera.orthographicSize;
    // A turned view reaches further along both axes.
    float reach = std::fabs(view.sin);
    view.half = {hw + hh * reach, hh + hw * reach};
    view.centre = {static_cast<float>(viewport_.x) + screen_.x / 2, static_cast<float>(viewport_.y) + screen_.y / 2};

    TextureRef smoke = textures_.get("smoke", 64);
    for (const Drawable& d : drawOrder(world)) {
        if (SpriteRenderer* s = d.sprite) {
            const Transform& t = s->transform();
            Vector3 scale = t.lossyScale();
            Vector2 size = s->drawnSize();
            float w = size.x * scale.x, h = size.y * scale.y;
            Vector2 at = t.position().xy();
            if (!view.visible(at, 0.5f * std::hypot(w, h))) {
                ++stats_.culled;
                continue;
            }
            TextureRef tex = textures_.get(s->sprite.name, std::fabs(h) * view.pixelsPerUnit);
            if (!tex) continue;
            float r = t.rotation() * kDeg2Rad;
            Vector2 ax{std::cos(r), std::sin(r)}, ay{-std::sin(r), std::cos(r)};
            SDL_Color colour = sdlColour(s->color);
            auto corner = [&](float lx, float ly) { return view.map(at + ax * lx + ay * ly); };
            auto quad = [&](float x0, float y0, float x1, float y1, SDL_FRect uv) {
                Quad q{{corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)}};
                drawQuad(tex.texture, q, uv, colour, tex.opaque);
            };
            if (s->drawMode == SpriteDrawMode::Tiled && s->sprite.size.x > 0 && s->sprite.size.y > 0) {
                // Whole tiles from the bottom-left corner; the last row and column cut short.
                float tw = s->sprite.size.x * std::fabs(scale.x), th = s->sprite.size.y * std::fabs(scale.y);
                float sx = w < 0 ? -1.0f : 1.0f, sy = h < 0 ? -1.0f : 1.0f;
                float W = std::fabs(w), H = std::fabs(h);
                for (float y = 0; y < H - 1e-4f; y += th) {
                    float y1 = std::min(y + th, H);
                    for (float x = 0; x < W - 1e-4f; x += tw) {
                        float x1 = std::min(x + tw, W);
                        SDL_FRect uv{0, 1 - (y1 - y) / th, (x1 - x) / tw, (y1 - y) / th};
                        quad(sx * (x - W / 2), sy * (y - H / 2), sx * (x1 - W / 2), sy * (y1 - H / 2), uv);
                    }
                }
            } else {
                SDL_FRect uv = kWholeTexture;
                if (s->flipX) uv = {1, uv.y, -1, uv.h};
                if (s->flipY) uv = {uv.x, 1, uv.w, -1};
                quad(-w / 2, -h / 2, w / 2, h / 2, uv);
            }
        } else if (LineRenderer* l = d.line) {
            const auto& points = l->positions();
            if (points.size() < 2 || l->width <= 0) continue;
            const Transform& t = l->transform();
            SDL_Color colour = sdlColour(l->color);
            const float halfWidth = l->width / 2;
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                Vector2 p0 = (l->useWorldSpace ? points[i] : t.TransformPoint(points[i])).xy();
                Vector2 p1 = (l->useWorldSpace ? points[i + 1] : t.TransformPoint(points[i + 1])).xy();
                Vector2 dir = p1 - p0;
                float len = dir.magnitude();
                if (len < 1e-6f) continue;
                if (!view.visible((p0 + p1) * 0.5f, len / 2 + halfWidth)) continue;
                Vector2 n = Vector2{-dir.y, dir.x} * (halfWidth / len);
                // Each segment reaches half a width past its ends so joints show no gap.
                Vector2 e = dir * (halfWidth / len);
                Quad q{{view.map(p0 - e + n), view.map(p0 - e - n), view.map(p1 + e - n), view.map(p1 + e + n)}};
                drawQuad(nullptr, q, kWholeTexture, colour);
            }
        } else if (ParticleEmitter* e = d.particles) {
            if (!smoke) continue;
            const Color c = e->startColor;
            for (const Particle& p : e->particles()) {
                Vector2 at = p.position.xy();
                float half = p.size / 2;
                if (!view.visible(at, half)) continue;
                float life = p.lifetime > 0 ? std::clamp(p.lifeLeft / p.lifetime, 0.0f, 1.0f) : 0;
                Color faded{c.r, c.g, c.b, c.a * life};
                Quad q{{view.map(at + Vector2{-half, -half}), view.map(at + Vector2{half, -half}),
                        view.map(at + Vector2{half, half}), view.map(at + Vector2{-half, half})}};
                drawQuad(smoke.texture, q, kWholeTexture, sdlColour(faded));
            }
        }
    }
}

void WorldPainter::paintUi(World& world) {
    pressedTarget_ = Input::pointerHeld() ? ui::PointerEvents::clickTargetAt(Input::pointerPosition()) : nullptr;
    std::vector<Canvas*> roots;
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->isRoot()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots) paintUiTree(c->transform(), c->scaleFactor(screen_), false);
}

void WorldPainter::paintUiTree(Transform& t, float canvasScale, bool pressedLook) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    // A pressed or disabled widget's look reaches the pictures and labels under it.
    auto* button = go.getComponent<ui::Button>();
    auto* toggle = go.getComponent<ui::Toggle>();
    const void* widget = button ? static_cast<const void*>(button) : static_cast<const void*>(toggle);
    bool disabled = (button && button->isActiveAndEnabled() && !button->interactable) ||
                    (toggle && toggle->isActiveAndEnabled() && !toggle->interactable);
    bool pressed = pressedLook || (widget && widget == pressedTarget_);

    for (auto* image : go.getComponents<ui::Image>()) {
        if (!image->isEnabled()) continue;
        Color c = image->color;
        if (pressed) c = {c.r * kPressedShade, c.g * kPressedShade, c.b * kPressedShade, c.a};
        if (disabled) c = {c.r * kDisabledShade, c.g * kDisabledShade, c.b * kDisabledShade, c.a * kDisabledAlpha};
        paintImage(*image, c);
    }
    for (auto* label : go.getComponents<ui::TextLabel>())
        if (label->isEnabled()) paintText(*label, canvasScale, disabled);

    // A clipping scroll view shows its content only inside its viewport.
    auto* scroll = go.getComponent<ui::ScrollView>();
    bool clip = scroll && scroll->isActiveAndEnabled() && scroll->clipContent && scroll->viewportRect();
    SDL_Rect before{};
    bool hadClip = false;
    if (clip) {
        flush();
        hadClip = SDL_RenderIsClipEnabled(renderer_);
        SDL_RenderGetClipRect(renderer_, &before);
        Rect r = scroll->viewportRect()->screenRect();
        SDL_FPoint tl = toTarget({r.xMin(), r.yMax()});
        SDL_Rect area{static_cast<int>(std::floor(tl.x)), static_cast<int>(std::floor(tl.y)),
                      static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
        SDL_RenderSetClipRect(renderer_, &area);
    }
    for (Transform* child : t.children())
        if (child) paintUiTree(*child, canvasScale, pressed);
    if (clip) {
        flush();
        SDL_RenderSetClipRect(renderer_, hadClip ? &before : nullptr);
    }
}

void WorldPainter::paintImage(const ui::Image& image, Color colour) {
    RectTransform* rt = image.rectTransform();
    if (!rt || colour.a <= 0) return;
    const Transform& t = rt->transform();
    Rect r = rt->rect();
    TextureRef tex;
    if (!image.sprite.empty()) {
        Rect onScreen = rt->screenRect();
        tex = textures_.get(image.sprite.name, onScreen.height);
        if (!tex) return;
    }
    float x0 = r.xMin(), y0 = r.yMin(), x1 = r.xMax(), y1 = r.yMax();
    if (image.preserveAspect && tex && tex.height > 0 && r.height > 0) {
        float want = static_cast<float>(tex.width) / static_cast<float>(tex.height);
        float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        if (r.width / r.height > want) {
            float hw = r.height * want / 2;
            x0 = cx - hw, x1 = cx + hw;
        } else {
            float hh = r.width / want / 2;
            y0 = cy - hh, y1 = cy + hh;
        }
    }
    SDL_FRect uv = kWholeTexture;
    if (image.type == ui::ImageType::Filled) {
        float f = image.fillAmount();
        if (f <= 0) return;
        if (image.fillMethod == ui::FillMethod::Horizontal) {
            x1 = x0 + (x1 - x0) * f;
            uv.w = f;
        } else {
            // Radial fills are shown as vertical ones: the game has none.
            y1 = y0 + (y1 - y0) * f;
            uv = {0, 1 - f, 1, f};
        }
    }
    auto corner = [&](float x, float y) { return toTarget(t.TransformPoint({x, y, 0}).xy()); };
    Quad q{{corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)}};
    drawQuad(tex.texture, q, uv, sdlColour(colour));
}

void WorldPainter::paintText(const ui::TextLabel& label, float canvasScale, bool disabled) {
    RectTransform* rt = label.rectTransform();
    if (!rt || label.text.empty() || label.color.a <= 0) return;
    const Transform& t = rt->transform();
    const float scale = std::fabs(t.lossyScale().y);
    if (scale < 1e-3f) return;
    Rect box = rt->screenRect();
    // Rendered at the size it shows at, so scaling labels stay sharp.
    int pixels = static_cast<int>(std::lround(static_cast<float>(label.fontSize) * canvasScale * scale));
    TextureRef tex = texts_.get(label.text, pixels, label.fontStyle);
    if (!tex) return;
    float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
    // A text wider than its box shrinks to fit rather than spill over the screen's edge.
    if (box.width > 0 && w > box.width) {
        h *= box.width / w;
        w = box.width;
    }
    const int a = static_cast<int>(label.alignment);
    const int column = a % 3, row = a / 3;  // 0 left/top, 1 centre, 2 right/bottom
    float x = column == 0 ? box.xMin() : column == 1 ? box.center().x - w / 2 : box.xMax() - w;
    float yTop = row == 0 ? box.yMax() : row == 1 ? box.center().y + h / 2 : box.yMin() + h;
    Color c = label.color;
    if (disabled) c = {c.r * kDisabledShade, c.g * kDisabledShade, c.b * kDisabledShade, c.a * kDisabledAlpha};
    Quad q{{toTarget({x, yTop - h}), toTarget({x + w, yTop - h}), toTarget({x + w, yTop}), toTarget({x, yTop})}};
    drawQuad(tex.texture, q, kWholeTexture, sdlColour(c));
}

bool WorldPainter::advertCloseButton(Rect& out) const {
    if (!advertUp_) return false;
    out = advertClose_;
    return true;
}

void WorldPainter::paintAdvert(World& world) {
    advertUp_ = false;
    auto* overlay = world.findService<AdvertOverlay>();
    std::optional<OnScreenAdvert> ad = overlay ? overlay->showing() : std::nullopt;
    if (!ad) return;
    advertUp_ = true;
    auto full = [&](float x0, float y0, float x1, float y1) {
        return Quad{{toTarget({x0, y0}), toTarget({x1, y0}), toTarget({x1, y1}), toTarget({x0, y1})}};
    };
    TextureRef back = textures_.get("ad_screen", screen_.y);
    drawQuad(back.texture, full(0, 0, screen_.x, screen_.y), kWholeTexture, SDL_Color{255, 255, 255, 255});

    const float unit = std::min(screen_.x / 1080.0f, screen_.y / 1920.0f);
    const float size = 150 * unit, margin = 40 * unit;
    advertClose_ = Rect(screen_.x - margin - size, screen_.y - margin - size, size, size);
    TextureRef close = textures_.get("button_close", size);
    drawQuad(close.texture, full(advertClose_.xMin(), advertClose_.yMin(), advertClose_.xMax(), advertClose_.yMax()),
             kWholeTexture, SDL_Color{255, 255, 255, 255});

    char line[160];
    std::snprintf(line, sizeof line, "%.100s · %d", ad->title.c_str(), static_cast<int>(std::ceil(std::max(0.0, ad->secondsLeft))));
    auto text = [&](const char* s, int px, float yCentre) {
        TextureRef t = texts_.get(s, static_cast<int>(std::lround(px * unit)), ui::FontStyle::Normal);
        if (!t) return;
        float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
        float x = (screen_.x - w) / 2;
        drawQuad(t.texture, full(x, yCentre - h / 2, x + w, yCentre + h / 2), kWholeTexture, SDL_Color{255, 255, 255, 255});
    };
    text(line, 72, screen_.y * 0.25f);
    text(ad->detail.c_str(), 44, screen_.y * 0.25f - 90 * unit);
}

}  // namespace engine::sdl
