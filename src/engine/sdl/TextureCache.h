// Sprite pictures as textures: assets/sprites/<name>.svg rasterised by SDL2_image at a size near
// the one it is drawn at (steps of two from its own size, so a picture is never blown up more than
// twice nor kept far larger than it shows). A name may carry the "sprites/" folder or not. A
// missing or unreadable picture is logged once and draws as nothing.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::sdl {

// An SVG's size in pixels as read from its root element's width and height, when both are plain
// pixel lengths; none otherwise (the picture must then be read to learn it).
std::optional<std::pair<int, int>> svgPixelSize(std::string_view svg);

struct TextureRef {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;  // every pixel fully opaque: drawn without blending when untinted
    explicit operator bool() const { return texture != nullptr; }
};

class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, std::string spritesFolder);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The picture for drawing `pixelHeight` pixels high (0: its own size). One made already at
    // another size stands in rather than rasterising in the middle of play; a picture never made
    // is rasterised now (and counted).
    TextureRef get(std::string_view name, float pixelHeight = 0);
    // Rasterises the picture for that height unless it is made already (a scene's load).
    void prepare(std::string_view name, float pixelHeight);
    size_t size() const { return textures_.size(); }
    template <class F>
    void forEach(F&& f) const {
        for (const auto& [key, t] : textures_)
            if (t) f(t);
    }
    // Pictures rasterised by get(): what a scene's load did not foresee.
    size_t rasterisedInPlay() const { return rasterisedInPlay_; }

private:
    struct Source {
        bool ok = false;
        int width = 0, height = 0;  // its own size
        std::string bytes;
    };
    Source& source(const std::string& name);
    int stepFor(const Source& s, float pixelHeight) const;
    TextureRef rasterise(const std::string& name, Source& s, int step);

    SDL_Renderer* renderer_;
    std::string folder_;
    std::map<std::string, Source, std::less<>> sources_;
    std::map<std::pair<std::string, int>, TextureRef> textures_;  // (name, scale step)
    size_t rasterisedInPlay_ = 0;
};

}  // namespace engine::sdl
