// What a person sees in one frame, as a flat list a renderer paints front to back of the list:
// the world's drawings (sprite renderers, line renderers, particle emitters) back to front (the
// lower sorting order first, then the farther z, ties in creation order), then the user
// interface of each root canvas (the lower canvas order first; within a canvas its objects in
// hierarchy order, an object's own graphics before its children's), clipped by scroll views.
// Built each frame from the World's drawing components (what did not change is kept from the frame
// before); the headless renderer keeps the last one so tests can look at it.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/AdvertOverlay.h"
#include "engine/Math.h"
#include "engine/Rect.h"
#include "engine/Sprite.h"

namespace engine {

class DrawRegistry;

enum class DrawKind : uint8_t {
    Sprite,     // a picture (or a plain rectangle in its colour when it has none)
    Line,       // a polyline of `width` through points(item)
    Particles,  // an emitter's live particles (particlesOf)
    Image,      // a user-interface picture
    Text,       // a user-interface text
};

// One thing drawn, one cache line: a frame has thousands. What only lines, particles and the user
// interface carry lives in the list's details.
struct alignas(64) DrawItem {
    // The drawing object's world pose (ui: the rectangle's centre in pixels, no rotation).
    Vector3 position;
    float rotation = 0;  // degrees about z
    // In world units with the scale applied (ui: pixels); negative along a mirrored axis.
    Vector2 size;
    Color color = Color::white();
    ImageId image = 0;            // sprite, image: the picture's handle (imageName gives its name)
    uint32_t detail = kNoDetail;  // index into DrawList::details
    uint64_t object = 0;          // GameObject::id() of the object that draws it
    DrawKind kind = DrawKind::Sprite;
    uint8_t drawMode = 0;  // sprite: SpriteDrawMode (natural, sized, tiled)
    bool ui : 1 = false;   // screen pixels from the bottom-left corner, drawn over the world
    bool flipX : 1 = false;
    bool flipY : 1 = false;

    static constexpr uint32_t kNoDetail = ~0u;
};
static_assert(sizeof(DrawItem) == 64);

struct DrawParticle {
    Vector2 position;  // world
    float size = 0;
    float life = 0;  // share of its lifetime left, 1 when born
};

struct DrawDetail {
    // Ui: shown only inside `clip` (pixels) when clipped.
    bool clipped = false;
    Rect clip;
    // Image: only the share fillAmount is shown, along fillMethod, when filled; preserveAspect
    // keeps the picture's shape inside the rectangle.
    bool filled = false;
    uint8_t fillMethod = 0;
    float fillAmount = 1;
    bool preserveAspect = false;
    // Sprite, tiled: one tile's size in world units.
    Vector2 tileSize;
    // Text; fontPixels is the size it shows at on the screen.
    std::string text;
    int fontSize = 0;
    int fontPixels = 0;
    uint8_t alignment = 0;
    uint8_t fontStyle = 0;
    // Line: its points, world space unless localPoints (then in the item's position and rotation,
    // scaled by localScale).
    uint32_t firstPoint = 0, pointCount = 0;
    float width = 0;
    bool localPoints = false;
    Vector2 localScale{1, 1};
    // Particles.
    uint32_t firstParticle = 0, particleCount = 0;
};

// The camera the world is seen through.
struct DrawCamera {
    bool present = false;
    Vector3 position;
    float rotation = 0;
    float orthographicSize = 5;
    Color background = Color::black();
};

// A picture a scene can show, and the height it is drawn at (world units; ui: pixels).
struct PictureUse {
    ImageId image = 0;
    float height = 0;
    bool ui = false;
};

struct DrawList {
    std::vector<DrawItem> items;
    std::vector<DrawDetail> details;
    std::vector<Vector3> points;  // the lines' points, details index into it
    std::vector<DrawParticle> particles;
    DrawCamera camera;
    std::optional<OnScreenAdvert> advert;  // a full-screen advert over everything
    std::optional<Rect> focus;             // the menu widget the keys or a controller point at (pixels)
    Vector2 screenSize;
    uint64_t frame = 0;  // Time::frameCount() of the frame it shows
    // Only in the first list after a scene loaded: every picture its drawings and widgets can show,
    // hidden ones too, so a renderer makes them all ready then and none while the scene plays.
    std::vector<PictureUse> scenePictures;
    // The world's items are the first worldItemCount of `items`. What of them changed since the
    // list their registry built just before this one (serial one less): all when relaid, else
    // only the ranges rewritten (first item, count), so a painter may keep an index of them.
    size_t worldItemCount = 0;
    uint64_t serial = 0;
    bool relaid = true;
    std::vector<std::pair<uint32_t, uint32_t>> rewritten;

    void clear() {
        items.clear();
        details.clear();
        points.clear();
        particles.clear();
        camera = {};
        advert.reset();
        focus.reset();
        scenePictures.clear();
        worldItemCount = 0;
        serial = 0;
        relaid = true;
        rewritten.clear();
        keptFrom_ = nullptr;
    }
    // An item with its detail, which the item then names.
    DrawItem& addWithDetail(DrawDetail*& detail) {
        DrawItem& item = items.emplace_back();
        item.detail = static_cast<uint32_t>(details.size());
        detail = &details.emplace_back();
        return item;
    }
    // The item's detail; a blank one when it has none.
    const DrawDetail& detailOf(const DrawItem& item) const {
        static const DrawDetail none;
        return item.detail < details.size() ? details[item.detail] : none;
    }
    std::span<const Vector3> pointsOf(const DrawItem& item) const {
        const DrawDetail& d = detailOf(item);
        if (d.firstPoint + d.pointCount > points.size()) return {};
        return {points.data() + d.firstPoint, d.pointCount};
    }
    std::span<const DrawParticle> particlesOf(const DrawItem& item) const {
        const DrawDetail& d = detailOf(item);
        if (d.firstParticle + d.particleCount > particles.size()) return {};
        return {particles.data() + d.firstParticle, d.particleCount};
    }
    // The items an object draws, in list order.
    std::vector<const DrawItem*> itemsOf(uint64_t object) const {
        std::vector<const DrawItem*> out;
        for (const DrawItem& i : items)
            if (i.object == object) out.push_back(&i);
        return out;
    }

private:
    friend class DrawRegistry;
    // Which state of a registry's kept world drawings the front of this list holds, so building
    // into it again copies only what changed since.
    const void* keptFrom_ = nullptr;
    uint64_t keptEpoch_ = 0, keptVersion_ = 0;
    size_t worldItems_ = 0, worldDetails_ = 0, worldPoints_ = 0, worldParticles_ = 0;
};

}  // namespace engine
