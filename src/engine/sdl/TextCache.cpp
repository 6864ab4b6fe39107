/*
 * Turns strings into white textures and keeps them by text, pixel size and slant, so a label shown
 * again costs a map lookup. On a miss get() takes the face from font() and renders; on every call
 * it stamps the entry with the frame counter. endFrame() advances that counter and destroys stale
 * entries, so a reference from get() is borrowed and should be asked for again each frame.
 */
#include "engine/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/Log.h"

namespace engine::sdl {

namespace {
constexpr int kMinPixels = 4, kMaxPixels = 400;
constexpr uint64_t kKeepFrames = 120;
constexpr size_t kMaxTextBytes = 4096;
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string fontFolder) : renderer_(renderer), folder_(std::move(fontFolder)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        log::warning(std::string("text cannot be drawn: ") + TTF_GetError());
        return;
    }
    ready_ = true;
}

TextCache::~TextCache() {
    for (auto& [key, e] : texts_)
        if (e.ref.texture) SDL_DestroyTexture(e.ref.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ready_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize, bool oblique) {
    auto key = std::make_pair(pixelSize, oblique);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string path = folder_ + (oblique ? "/DejaVuSans-BoldOblique.ttf" : "/DejaVuSans-Bold.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    ++fontsOpened_;
    // The null is stored below, so a face that failed is not opened again; the log speaks only if
    // it was the first one tried.
    if (!f && fonts_.empty()) log::warning("font " + path + " cannot be opened: " + TTF_GetError());
    fonts_[key] = f;
    return f;
}

TextureRef TextCache::get(const std::string& text, int pixelSize, ui::FontStyle style) {
    if (!ready_ || text.empty()) return {};
    pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
    const bool oblique = style == ui::FontStyle::Italic || style == ui::FontStyle::BoldAndItalic;
    // The key holds the text already cut: long texts alike in their first 4096 bytes share one
    // texture.
    auto key = std::make_tuple(text.size() > kMaxTextBytes ? text.substr(0, kMaxTextBytes) : text, pixelSize, oblique);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        Entry e;
        if (TTF_Font* f = font(pixelSize, oblique)) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, std::get<0>(key).c_str(), SDL_Color{255, 255, 255, 255});
            ++rendered_;
            if (s) {
                e.ref.texture = SDL_CreateTextureFromSurface(renderer_, s);
                e.ref.width = s->w;
                e.ref.height = s->h;
                SDL_FreeSurface(s);
                if (e.ref.texture) SDL_SetTextureScaleMode(e.ref.texture, SDL_ScaleModeLinear);
            }
        }
        // A failed rendering is kept too, as an empty reference, and is not retried while it stays
        // in use.
        it = texts_.emplace(key, e).first;
    }
    it->second.lastUsed = frame_;
    return it->second.ref;
}

void TextCache::endFrame() {
    ++frame_;
    // Sweeping every 30th frame, a text last used in frame 0 survives frame 120 (120 is not more
    // than 120) and goes at 150.
    if (frame_ % 30 != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.ref.texture) SDL_DestroyTexture(it->second.ref.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
