/*
 * Paints a draw list into a viewport: the world through the camera, then the interface in screen
 * pixels, then the focus frame and the advert on top. Pictures and labels come from two caches as
 * textures, and drawQuad() gathers their quads until the texture or blending changes, when flush()
 * sends them in one call. Anything that draws directly or changes the clip must flush() first, or
 * waiting quads would land in the wrong order or under the wrong clip. paint() and prepare() set
 * the viewport and screen size that the other methods work from.
 */
#include "engine/sdl/WorldPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/AdvertOverlay.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"

namespace engine::sdl {

namespace {

// Clamped before the cast, as a value past 1 would not fit a Uint8; 0.5 gives 127.5 and rounds to
// 128.
Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color sdlColour(const Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

constexpr SDL_FRect kWholeTexture{0, 0, 1, 1};

// The camera's view as an affine map from world units to target pixels.
struct View {
    Vector2 eye;
    float cos = 1, sin = 0;  // of minus the camera's turn
    float pixelsPerUnit = 1;
    Vector2 half;             // of the view, in world units (the turn's reach included)
    Vector2 centre;           // on the target
    // World y grows upwards and target y downwards, hence the minus. With the eye at the origin,
    // no turn, 96 pixels per unit and the centre at (270, 480), the point (1, 2) lands at (366,
    // 288).
    SDL_FPoint map(Vector2 w) const {
        float dx = w.x - eye.x, dy = w.y - eye.y;
        float x = dx * cos - dy * sin, y = dx * sin + dy * cos;
        return {centre.x + x * pixelsPerUnit, centre.y - y * pixelsPerUnit};
    }
    // Tests a circle against an upright box around the view. It may pass something just outside a
    // turned view, which costs a quad, but does not reject a circle that reaches into it.
    bool visible(Vector2 w, float radius) const {
        return std::fabs(w.x - eye.x) <= half.x + radius && std::fabs(w.y - eye.y) <= half.y + radius;
    }
};

}  // namespace

WorldPainter::WorldPainter(SDL_Renderer* renderer, std::string assetsFolder, std::string fontFolder)
    : renderer_(renderer), textures_(renderer, assetsFolder + "/sprites"), texts_(renderer, std::move(fontFolder)) {}

// Screen points count from the game area's bottom-left corner with y up. In a 540 by 960 viewport
// at (0, 0), the point (10, 20) becomes (10, 940).
SDL_FPoint WorldPainter::toTarget(Vector2 p) const {
    return {static_cast<float>(viewport_.x) + p.x, static_cast<float>(viewport_.y) + (screen_.y - p.y)};
}

// Sends the waiting quads in the order they were added. batchTexture_ and batchBlends_ stay as
// they are, so further quads of the same kind start the next batch without setting the blend mode
// again.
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
    // Blending is skipped only when both the picture and the tint are fully opaque; a half-faded
    // road piece still has to mix with what lies under it.
    const bool blends = !(opaque && colour.a == 255);
    if (texture != batchTexture_ || blends != batchBlends_) {
        // The waiting quads go out before the blend mode changes, because the mode belongs to the
        // texture and they may use the same one.
        flush();
        batchTexture_ = texture;
        batchBlends_ = blends;
        if (texture) SDL_SetTextureBlendMode(texture, blends ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    const int base = static_cast<int>(vertices_.size());
    // Corners are expected as bottom-left, bottom-right, top-right, top-left. Texture v runs down
    // the picture, so the first two take uv.y + uv.h: a whole texture gives (0, 1), (1, 1), (1,
    // 0), (0, 0).
    const SDL_FPoint tex[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
    for (int i = 0; i < 4; ++i) vertices_.push_back({q.p[i], colour, tex[i]});
    // Two triangles sharing the diagonal from corner 0 to corner 2; the second quad of a batch has
    // base 4 and adds 4, 5, 6, 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    ++stats_.quads;
}

// The viewport must be the one the coming frames use, since world pictures are sized by its
// height. Labels are fetched just to have them rendered and their references dropped; warmUp()
// comes last because it draws with every texture the caches hold by then.
void WorldPainter::prepare(const DrawList& list, SDL_Rect viewport) {
    viewport_ = viewport;
    screen_ = {static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
    prepareScene(list);
    for (const DrawItem& item : list.items)
        if (item.kind == DrawKind::Text)
            if (const DrawDetail& d = list.detailOf(item); !d.text.empty() && d.fontPixels > 0)
                texts_.get(d.text, d.fontPixels, static_cast<ui::FontStyle>(d.fontStyle));
    warmUp();
}

// A software rasteriser builds its drawing code for each kind of texture and blending the first
// time it draws with them: a pixel of each, drawn now into the frame the next one clears, spares
// the first frames of play that cost.
void WorldPainter::warmUp() {
    batchTexture_ = nullptr;
    // These two points span the single pixel at the viewport's bottom-left corner; a holds its
    // lower edge and b its upper one.
    const SDL_FPoint a = toTarget({0, 0}), b = toTarget({1, 1});
    const Quad q{{{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}}};
    // An alpha of 128 makes drawQuad() blend even an opaque texture, so such a texture is drawn
    // once each way.
    const SDL_Color white{255, 255, 255, 255}, faint{255, 255, 255, 128};
    auto both = [&](const TextureRef& t) {
        drawQuad(t.texture, q, kWholeTexture, faint);
        if (t.opaque) drawQuad(t.texture, q, kWholeTexture, white, true);
    };
    textures_.forEach(both);
    texts_.forEach(both);
    // No texture is a kind of its own: lines and plain coloured images are drawn that way.
    drawQuad(nullptr, q, kWholeTexture, faint);
    flush();
    // Reading the pixel back waits until it is drawn, so that work is done now too.
    const SDL_Rect pixel{static_cast<int>(a.x), static_cast<int>(b.y), 1, 1};
    Uint32 read = 0;
    SDL_RenderReadPixels(renderer_, &pixel, SDL_PIXELFORMAT_ARGB8888, &read, sizeof read);
    // The warm-up quads are not part of any frame's figures.
    stats_ = {};
}

void WorldPainter::paint(const DrawList& list, SDL_Rect viewport) {
    stats_ = {};
    drawnTexts_.clear();
    viewport_ = viewport;
    screen_ = {static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
    // The text cache may have destroyed the texture batched last, and a new one could get its
    // address; starting from null makes the first textured quad set its blend mode.
    batchTexture_ = nullptr;

    Color background = list.camera.present ? list.camera.background : Color::black();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Color bg = sdlColour(background);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer_, &viewport);
    // Quads without a texture blend by the renderer's own draw mode, so it has to be back on
    // before lines and plain images are drawn.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Nothing reaches the bars around the game area: the road reaches past a tall window's 9:16.
    SDL_RenderSetClipRect(renderer_, &viewport_);

    if (!list.scenePictures.empty()) prepareScene(list);
    if (list.camera.present) paintWorld(list);
    paintUi(list);
    if (list.focus) paintFocus(*list.focus);
    // Cleared each frame and set again by paintAdvert(), so advertCloseButton() stops giving a
    // button in the first frame without an advert.
    advertUp_ = false;
    if (list.advert) paintAdvert(*list.advert);
    // The last batch goes out while the clip still holds, or it could paint over the bars.
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    texts_.endFrame();
}

// The orthographic size is half the view's height: 5 on a 960-pixel screen gives 960 / 10 = 96
// pixels per unit. A size of zero or less gives 1 rather than a division by zero.
float WorldPainter::pixelsPerUnit(const DrawCamera& camera) const {
    return camera.orthographicSize > 0 ? screen_.y / (2 * camera.orthographicSize) : 1;
}

// Advert measures are given for a 1080 by 1920 screen; the smaller ratio keeps them in bounds on
// both axes. A 540 by 960 screen gives 0.5.
float WorldPainter::advertUnit() const { return std::min(screen_.x / 1080.0f, screen_.y / 1920.0f); }

// Every picture the scene can show, at the size it shows, and the advert's, made as the scene loads
// (and checked again in its first frame): a picture that first appears in play (a bend coming into
// view, the result panel) costs nothing then.
void WorldPainter::prepareScene(const DrawList& list) {
    // Heights of world pictures are in units and need this factor; those of interface pictures are
    // pixels already.
    const float ppu = pixelsPerUnit(list.camera);
    for (const PictureUse& p : list.scenePictures)
        textures_.prepare(imageName(p.image), p.ui ? p.height : p.height * ppu);
    // These three heights match what paintWorld() and paintAdvert() ask for, so their lookups find
    // the size made here.
    textures_.prepare("smoke", kSmokePixels);
    textures_.prepare("ad_screen", screen_.y);
    textures_.prepare("button_close", kAdvertCloseSize * advertUnit());
}

void WorldPainter::paintWorld(const DrawList& list) {
    const DrawCamera& camera = list.camera;
    View view;
    view.eye = camera.position.xy();
    // Turning the camera one way turns the picture the other way, hence the minus.
    float a = -camera.rotation * kDeg2Rad;
    view.cos = std::cos(a);
    view.sin = std::sin(a);
    view.pixelsPerUnit = pixelsPerUnit(camera);
    float aspect = screen_.y > 0 ? screen_.x / screen_.y : 1.0f;
    float hw = camera.orthographicSize * aspect, hh = camera.orthographicSize;
    // A turned view reaches further along both axes.
    float reach = std::fabs(view.sin);
    // The cosine is taken as 1, so the box errs on the large side: half sizes 2.8125 by 5 turned
    // 30 degrees give a half width of 2.8125 + 5 * 0.5 = 5.3125, where about 4.94 would do.
    view.half = {hw + hh * reach, hh + hw * reach};
    view.centre = {static_cast<float>(viewport_.x) + screen_.x / 2, static_cast<float>(viewport_.y) + screen_.y / 2};

    TextureRef smoke = textures_.get("smoke", kSmokePixels);
    // The index must have seen this very list before near() is asked, because near_ holds
    // positions in list.items.
    index_.follow(list);
    index_.near(view.eye.x - view.half.x, view.eye.y - view.half.y, view.eye.x + view.half.x, view.eye.y + view.half.y, near_);
    // Counts what the index left out; the sprites that visible() turns away below are added one by
    // one.
    stats_.culled = static_cast<int>(WorldItemIndex::worldItemsOf(list) - near_.size());
    for (uint32_t i : near_) {
        const DrawItem& item = list.items[i];
        if (item.ui) continue;
        if (item.kind == DrawKind::Sprite) {
            float w = item.size.x, h = item.size.y;
            Vector2 at = item.position.xy();
            // Half the diagonal covers the sprite at any rotation, and hypot() takes negative
            // sizes as well.
            if (!view.visible(at, 0.5f * std::hypot(w, h))) {
                ++stats_.culled;
                continue;
            }
            TextureRef tex = textures_.get(imageName(item.image), std::fabs(h) * view.pixelsPerUnit);
            // Passing on an empty texture would draw a plain rectangle in the item's colour
            // instead of nothing.
            if (!tex) continue;
            float r = item.rotation * kDeg2Rad;
            // The sprite's own axes in world units. At 90 degrees ax is (0, 1) and ay is (-1, 0),
            // so the local point (1, 0) stands one unit above the centre.
            Vector2 ax{std::cos(r), std::sin(r)}, ay{-std::sin(r), std::cos(r)};
            SDL_Color colour = sdlColour(item.color);
            auto corner = [&](float lx, float ly) { return view.map(at + ax * lx + ay * ly); };
            auto quad = [&](float x0, float y0, float x1, float y1, SDL_FRect uv) {
                Quad q{{corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)}};
                drawQuad(tex.texture, q, uv, colour, tex.opaque);
            };
            const Vector2 tile = list.detailOf(item).tileSize;
            // A tile size of zero would keep the loops below from advancing, so such an item is
            // drawn as one stretched picture.
            if (item.drawMode == static_cast<uint8_t>(SpriteDrawMode::Tiled) && tile.x > 0 && tile.y > 0) {
                // Whole tiles from the bottom-left corner; the last row and column cut short.
                float tw = tile.x, th = tile.y;
                // Tiles are laid out on positive sizes and the signs put back on the corners, so a
                // negative size mirrors the whole pattern.
                float sx = w < 0 ? -1.0f : 1.0f, sy = h < 0 ? -1.0f : 1.0f;
                float W = std::fabs(w), H = std::fabs(h);
                // The small margin keeps a rounding error from adding a sliver of a row. A height
                // of 2.5 with tiles of 1 gives rows at 0, 1 and 2, the last half as high.
                for (float y = 0; y < H - 1e-4f; y += th) {
                    float y1 = std::min(y + th, H);
                    for (float x = 0; x < W - 1e-4f; x += tw) {
                        float x1 = std::min(x + tw, W);
                        // A cut tile shows its bottom-left part unsqueezed: with half a tile left
                        // in height, v starts at 0.5 and covers 0.5, the lower half of the
                        // picture.
                        SDL_FRect uv{0, 1 - (y1 - y) / th, (x1 - x) / tw, (y1 - y) / th};
                        quad(sx * (x - W / 2), sy * (y - H / 2), sx * (x1 - W / 2), sy * (y1 - H / 2), uv);
                    }
                }
            } else {
                SDL_FRect uv = kWholeTexture;
                // A flip starts at the far edge and runs back with a negative extent, which leaves
                // the corners where they are.
                if (item.flipX) uv = {1, uv.y, -1, uv.h};
                if (item.flipY) uv = {uv.x, 1, uv.w, -1};
                quad(-w / 2, -h / 2, w / 2, h / 2, uv);
            }
        } else if (item.kind == DrawKind::Line) {
            const DrawDetail& d = list.detailOf(item);
            auto points = list.pointsOf(item);
            if (points.size() < 2 || d.width <= 0) continue;
            SDL_Color colour = sdlColour(item.color);
            const float halfWidth = d.width / 2;
            // Local points stand in the line's own pose.
            float r = item.rotation * kDeg2Rad;
            const float cr = std::cos(r), sr = std::sin(r);
            // Local points are scaled, then turned, then moved to the item's position; other
            // points are world positions already and ignore the item's pose.
            auto place = [&](Vector3 p) -> Vector2 {
                if (!d.localPoints) return p.xy();
                float x = p.x * d.localScale.x, y = p.y * d.localScale.y;
                return Vector2{item.position.x + x * cr - y * sr, item.position.y + x * sr + y * cr};
            };
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                Vector2 p0 = place(points[i]);
                Vector2 p1 = place(points[i + 1]);
                Vector2 dir = p1 - p0;
                float len = dir.magnitude();
                // Two points on the same spot have no direction, and the divisions by len below
                // would fail.
                if (len < 1e-6f) continue;
                if (!view.visible((p0 + p1) * 0.5f, len / 2 + halfWidth)) continue;
                // Perpendicular to the segment and half the width long: for direction (3, 4),
                // length 5 and width 1 it is (-4, 3) * 0.1 = (-0.4, 0.3).
                Vector2 n = Vector2{-dir.y, dir.x} * (halfWidth / len);
                // Each segment reaches half a width past its ends so joints show no gap.
                Vector2 e = dir * (halfWidth / len);
                Quad q{{view.map(p0 - e + n), view.map(p0 - e - n), view.map(p1 + e - n), view.map(p1 + e + n)}};
                drawQuad(nullptr, q, kWholeTexture, colour);
            }
        } else if (item.kind == DrawKind::Particles) {
            if (!smoke) continue;
            const Color c = item.color;
            for (const DrawParticle& p : list.particlesOf(item)) {
                Vector2 at = p.position;
                float half = p.size / 2;
                if (!view.visible(at, half)) continue;
                // A particle fades with its remaining life: alpha 0.8 at life 0.5 is drawn at 0.4,
                // and at life 0 drawQuad() drops it.
                Color faded{c.r, c.g, c.b, c.a * p.life};
                Quad q{{view.map(at + Vector2{-half, -half}), view.map(at + Vector2{half, -half}),
                        view.map(at + Vector2{half, half}), view.map(at + Vector2{-half, half})}};
                drawQuad(smoke.texture, q, kWholeTexture, sdlColour(faded));
            }
        }
    }
}

// A clipping scroll view shows its content only inside its viewport.
void WorldPainter::setClip(const DrawDetail& d) {
    // Neighbours with the same clip stay in one batch; only a real change pays for a flush.
    if (d.clipped == clipped_ && (!d.clipped || (d.clip.x == clip_.x && d.clip.y == clip_.y &&
                                                 d.clip.width == clip_.width && d.clip.height == clip_.height)))
        return;
    // The waiting quads belong to the old clip and must be sent under it.
    flush();
    clipped_ = d.clipped;
    clip_ = d.clip;
    if (!clipped_) {
        // Back to the game area rather than to no clip at all, which keeps the interface off the
        // bars.
        SDL_RenderSetClipRect(renderer_, &viewport_);
        return;
    }
    // The clip counts y upwards, so its top-left corner on the target comes from yMax.
    SDL_FPoint tl = toTarget({clip_.xMin(), clip_.yMax()});
    SDL_Rect area{static_cast<int>(std::floor(tl.x)), static_cast<int>(std::floor(tl.y)),
                  static_cast<int>(std::ceil(clip_.width)), static_cast<int>(std::ceil(clip_.height))};
    SDL_Rect inside{};
    // An empty rectangle would turn clipping off: a scroll view out of sight keeps one pixel.
    if (!SDL_IntersectRect(&area, &viewport_, &inside)) inside = {viewport_.x, viewport_.y, 1, 1};
    SDL_RenderSetClipRect(renderer_, &inside);
}

void WorldPainter::paintUi(const DrawList& list) {
    // Matches the clip paint() has set, the whole viewport, since setClip() compares the first
    // item with this state.
    clipped_ = false;
    for (size_t i = WorldItemIndex::worldItemsOf(list); i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (!item.ui) continue;
        const DrawDetail& d = list.detailOf(item);
        setClip(d);
        if (item.kind == DrawKind::Image) paintImage(item, d);
        else if (item.kind == DrawKind::Text) paintText(item, d);
    }
    // Hands the focus frame and the advert the clip of a default detail, not that of the last
    // item.
    setClip(DrawDetail{});
}

void WorldPainter::paintImage(const DrawItem& item, const DrawDetail& d) {
    if (item.color.a <= 0) return;
    const Rect r(item.position.x - item.size.x / 2, item.position.y - item.size.y / 2, item.size.x, item.size.y);
    TextureRef tex;
    // Image 0 leaves tex empty and gives a plain rectangle in the item's colour; a picture that is
    // named but cannot be had draws nothing.
    if (item.image != 0) {
        tex = textures_.get(imageName(item.image), r.height);
        if (!tex) return;
    }
    float x0 = r.xMin(), y0 = r.yMin(), x1 = r.xMax(), y1 = r.yMax();
    if (d.preserveAspect && tex && tex.height > 0 && r.height > 0) {
        float want = static_cast<float>(tex.width) / static_cast<float>(tex.height);
        float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // The side that is too long is cut back around the centre: a square picture in a 200 by
        // 100 box has want 1 against 2, so hw is 50 and it shows 100 by 100.
        if (r.width / r.height > want) {
            float hw = r.height * want / 2;
            x0 = cx - hw, x1 = cx + hw;
        } else {
            float hh = r.width / want / 2;
            y0 = cy - hh, y1 = cy + hh;
        }
    }
    SDL_FRect uv = kWholeTexture;
    if (d.filled) {
        float f = d.fillAmount;
        if (f <= 0) return;
        if (d.fillMethod == static_cast<uint8_t>(ui::FillMethod::Horizontal)) {
            // Rectangle and texture are cut by the same share, so a bar is uncovered from the left
            // rather than squeezed.
            x1 = x0 + (x1 - x0) * f;
            uv.w = f;
        } else {
            // Radial fills are shown as vertical ones: the game has none.
            y1 = y0 + (y1 - y0) * f;
            // Filled from the bottom: at 0.25 the lowest quarter shows, which is v from 0.75 to 1.
            uv = {0, 1 - f, 1, f};
        }
    }
    Quad q{{toTarget({x0, y0}), toTarget({x1, y0}), toTarget({x1, y1}), toTarget({x0, y1})}};
    drawQuad(tex.texture, q, uv, sdlColour(item.color));
}

void WorldPainter::paintText(const DrawItem& item, const DrawDetail& d) {
    if (d.text.empty() || item.color.a <= 0 || d.fontPixels <= 0) return;
    const Rect box(item.position.x - item.size.x / 2, item.position.y - item.size.y / 2, item.size.x, item.size.y);
    // Rendered at the size it shows at, so scaling labels stay sharp.
    TextureRef tex = texts_.get(d.text, d.fontPixels, static_cast<ui::FontStyle>(d.fontStyle));
    if (!tex) return;
    float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
    // A text wider than its box shrinks to fit rather than spill over the screen's edge.
    float shrink = 1;
    // Both sides shrink by one factor: a text 400 wide in a box of 300 gets 0.75, and a 40-pixel
    // font is recorded in drawnTexts_ as 30.
    if (box.width > 0 && w > box.width) {
        shrink = box.width / w;
        h *= shrink;
        w = box.width;
    }
    drawnTexts_.push_back({d.text, static_cast<float>(d.fontPixels) * shrink});
    const int a = d.alignment;
    // Alignment counts row by row from the top left: 5 is column 2 and row 1, at the right edge
    // and centred in height.
    const int column = a % 3, row = a / 3;  // 0 left/top, 1 centre, 2 right/bottom
    float x = column == 0 ? box.xMin() : column == 1 ? box.center().x - w / 2 : box.xMax() - w;
    float yTop = row == 0 ? box.yMax() : row == 1 ? box.center().y + h / 2 : box.yMin() + h;
    Quad q{{toTarget({x, yTop - h}), toTarget({x + w, yTop - h}), toTarget({x + w, yTop}), toTarget({x, yTop})}};
    drawQuad(tex.texture, q, kWholeTexture, sdlColour(item.color));
}

// Reports the button as the last paint() placed it, in screen points with y up; out is left
// untouched when no advert was painted.
bool WorldPainter::advertCloseButton(Rect& out) const {
    if (!advertUp_) return false;
    out = advertClose_;
    return true;
}

// A bright frame just outside the widget, thick enough to see on any screen.
void WorldPainter::paintFocus(const Rect& widget) {
    // The frame is filled directly, not through drawQuad(), so the quads under it have to be sent
    // first.
    flush();
    // Grows with the screen, 4 pixels at a height of 960, and does not go below 3.
    const float t = std::max(3.0f, screen_.y / 240);
    const float x0 = static_cast<float>(viewport_.x) + widget.xMin() - t;
    const float x1 = static_cast<float>(viewport_.x) + widget.xMax() + t;
    const float y0 = static_cast<float>(viewport_.y) + screen_.y - widget.yMax() - t;
    const float y1 = static_cast<float>(viewport_.y) + screen_.y - widget.yMin() + t;
    // Top, bottom, left and right bars. They overlap at the corners, which does not show because
    // the colour is opaque.
    const SDL_FRect sides[4] = {{x0, y0, x1 - x0, t}, {x0, y1 - t, x1 - x0, t}, {x0, y0, t, y1 - y0}, {x1 - t, y0, t, y1 - y0}};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 255, 210, 63, 255);
    SDL_RenderFillRectsF(renderer_, sides, 4);
}

void WorldPainter::paintAdvert(const OnScreenAdvert& advert) {
    const OnScreenAdvert* ad = &advert;
    advertUp_ = true;
    auto full = [&](float x0, float y0, float x1, float y1) {
        return Quad{{toTarget({x0, y0}), toTarget({x1, y0}), toTarget({x1, y1}), toTarget({x0, y1})}};
    };
    TextureRef back = textures_.get("ad_screen", screen_.y);
    drawQuad(back.texture, full(0, 0, screen_.x, screen_.y), kWholeTexture, SDL_Color{255, 255, 255, 255});

    const float unit = advertUnit();
    const float size = kAdvertCloseSize * unit, margin = 40 * unit;
    // In the top-right corner, as y counts upwards. The same rectangle is what advertCloseButton()
    // gives out, so the place to press and the picture agree.
    advertClose_ = Rect(screen_.x - margin - size, screen_.y - margin - size, size, size);
    TextureRef close = textures_.get("button_close", size);
    drawQuad(close.texture, full(advertClose_.xMin(), advertClose_.yMin(), advertClose_.xMax(), advertClose_.yMax()),
             kWholeTexture, SDL_Color{255, 255, 255, 255});

    char line[160];
    // The title is cut to 100 bytes so that the seconds after it fit into the buffer. Rounding up
    // shows 5 for 4.2 seconds left, and 0 only once the time has run out.
    std::snprintf(line, sizeof line, "%.100s · %d", ad->title.c_str(), static_cast<int>(std::ceil(std::max(0.0, ad->secondsLeft))));
    auto text = [&](const char* s, int px, float yCentre) {
        // Sizes are given for the 1080 by 1920 layout: 72 becomes 36 pixels at a unit of 0.5.
        TextureRef t = texts_.get(s, static_cast<int>(std::lround(px * unit)), ui::FontStyle::Normal);
        if (!t) return;
        float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
        float x = (screen_.x - w) / 2;
        drawQuad(t.texture, full(x, yCentre - h / 2, x + w, yCentre + h / 2), kWholeTexture, SDL_Color{255, 255, 255, 255});
    };
    text(line, 72, screen_.y * 0.25f);
    // The detail line's centre is 90 layout units below the title's; the minus moves it down
    // because y counts upwards.
    text(ad->detail.c_str(), 44, screen_.y * 0.25f - 90 * unit);
}

}  // namespace engine::sdl
