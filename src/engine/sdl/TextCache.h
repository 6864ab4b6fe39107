// Text labels as textures: SDL2_ttf with the DejaVu faces, rendered white (the label's colour is
// applied when drawn), one texture per text, pixel size and style, kept while in use. Texts not
// drawn for a while are dropped, so a counting label does not fill memory.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/TextLabel.h"
#include "engine/sdl/TextureCache.h"

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

class TextCache {
public:
    // `fontFolder` holds DejaVuSans-Bold.ttf and DejaVuSans-BoldOblique.ttf.
    TextCache(SDL_Renderer* renderer, std::string fontFolder);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool ready() const { return ready_; }
    TextureRef get(const std::string& text, int pixelSize, ui::FontStyle style);
    // Called once a frame: drops texts unused for some frames.
    void endFrame();
    size_t size() const { return texts_.size(); }
    template <class F>
    void forEach(F&& f) const {
        for (const auto& [key, e] : texts_)
            if (e.ref) f(e.ref);
    }
    // Texts rendered and font sizes opened since the start: each costs the frame it falls in.
    uint64_t rendered() const { return rendered_; }
    uint64_t fontsOpened() const { return fontsOpened_; }

private:
    TTF_Font* font(int pixelSize, bool oblique);

    SDL_Renderer* renderer_;
    std::string folder_;
    bool ready_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    struct Entry {
        TextureRef ref;
        uint64_t lastUsed = 0;
    };
    std::map<std::tuple<std::string, int, bool>, Entry> texts_;
    uint64_t frame_ = 0;
    uint64_t rendered_ = 0, fontsOpened_ = 0;
};

}  // namespace engine::sdl
