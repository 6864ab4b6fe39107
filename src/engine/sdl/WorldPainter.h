// Paints a frame's draw list with an SDL_Renderer: the camera's background, the world's items in
// their order (sprites as textured quads, lines as geometry, particles), then the user interface,
// then the simulated advert over everything. Quads that share a texture go out in one geometry
// call; what lies outside the camera's view is skipped, found through an index of the world's
// items by square so a long road costs no more than a short one.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Math.h"
#include "engine/Rect.h"
#include "engine/sdl/TextCache.h"
#include "engine/sdl/TextureCache.h"
#include "engine/sdl/WorldItemIndex.h"

namespace engine::sdl {

struct PaintStats {
    int quads = 0;     // sprites, tiles, particles, line segments and UI pictures sent
    int culled = 0;    // world items not drawn as out of view (most never looked at: see the index)
    int batches = 0;   // geometry calls
};

class WorldPainter {
public:
    WorldPainter(SDL_Renderer* renderer, std::string assetsFolder, std::string fontFolder);

    // Paints the frame into the renderer's current target, over the whole `viewport` (game pixels
    // with the origin at its top-left on the target).
    void paint(const DrawList& list, SDL_Rect viewport);
    // Makes the list's scenePictures (and the advert's) and its texts for a `viewport` of that
    // size; paints nothing.
    void prepare(const DrawList& list, SDL_Rect viewport);
    const PaintStats& stats() const { return stats_; }
    // Each text of the last frame and the pixel size it was drawn at (its font size, shrunk with
    // it when it was too wide for its box): what a legibility check reads.
    struct DrawnText {
        std::string text;
        float pixels = 0;
    };
    const std::vector<DrawnText>& drawnTexts() const { return drawnTexts_; }

    // Where the advert's close button is, in screen points (pixels from the game area's
    // bottom-left), when an advert is on screen.
    bool advertCloseButton(Rect& out) const;

    TextureCache& textures() { return textures_; }
    const TextCache& texts() const { return texts_; }
    const WorldItemIndex& index() const { return index_; }

private:
    struct Quad {
        SDL_FPoint p[4];  // bottom-left, bottom-right, top-right, top-left of the picture
    };
    void drawQuad(SDL_Texture* texture, const Quad& q, SDL_FRect uv, SDL_Color colour, bool opaque = false);
    void flush();
    SDL_FPoint toTarget(Vector2 screenPoint) const;  // game pixels (y up) to target pixels

    static constexpr float kSmokePixels = 64;
    static constexpr float kAdvertCloseSize = 150;  // in a 1080 x 1920 screen's pixels
    float pixelsPerUnit(const DrawCamera& camera) const;
    float advertUnit() const;  // the advert's pixel on the screen
    void prepareScene(const DrawList& list);
    void warmUp();
    void paintWorld(const DrawList& list);
    void paintUi(const DrawList& list);
    void paintImage(const DrawItem& item, const DrawDetail& d);
    void paintText(const DrawItem& item, const DrawDetail& d);
    void paintAdvert(const OnScreenAdvert& ad);
    void paintFocus(const Rect& widget);
    void setClip(const DrawDetail& d);

    SDL_Renderer* renderer_;
    TextureCache textures_;
    TextCache texts_;
    WorldItemIndex index_;
    std::vector<uint32_t> near_;
    SDL_Rect viewport_{};
    Vector2 screen_{};

    SDL_Texture* batchTexture_ = nullptr;
    bool batchBlends_ = true;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    PaintStats stats_;
    std::vector<DrawnText> drawnTexts_;
    bool clipped_ = false;
    Rect clip_{};
    bool advertUp_ = false;
    Rect advertClose_{};
};

}  // namespace engine::sdl
