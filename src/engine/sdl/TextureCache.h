// Sprite pictures as textures: assets/sprites/<name>.svg rasterised by SDL2_image at a size near
// the one it is drawn at (steps of two from its own size, so a picture is never blown up more than
// twice nor kept far larger than it shows). A name may carry the "sprites/" folder or not. A
// missing or unreadable picture is logged once and draws as nothing.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::sdl {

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

    // The picture for drawing `pixelHeight` pixels high (0: its own size).
    TextureRef get(std::string_view name, float pixelHeight = 0);
    size_t size() const { return textures_.size(); }

private:
    struct Source {
        bool ok = false;
        int width = 0, height = 0;  // its own size
        std::string bytes;
    };
    Source& source(const std::string& name);

    SDL_Renderer* renderer_;
    std::string folder_;
    std::map<std::string, Source, std::less<>> sources_;
    std::map<std::pair<std::string, int>, TextureRef> textures_;  // (name, scale step)
};

}  // namespace engine::sdl
