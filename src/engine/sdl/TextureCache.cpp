#include "engine/sdl/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>

#include "engine/Log.h"

namespace engine::sdl {

namespace {
// Scale steps: 2^(step) of the picture's own size, from a quarter to four times.
constexpr int kMinStep = -2, kMaxStep = 2;
constexpr int kMaxTextureSide = 4096;
// Pictures are small hand-drawn files; anything past this is not one of ours.
constexpr std::streamoff kMaxSvgBytes = 1 << 20;

// Both spellings of a name must reach the same map entry: "sprites/road" and "road" become "road".
std::string plainName(std::string_view name) {
    constexpr std::string_view prefix = "sprites/";
    if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
    return std::string(name);
}
// A road piece with no see-through pixel costs the software rasteriser less drawn without blending.
bool isOpaque(SDL_Surface* s) {
    // The scan below reads whole 32-bit pixels. A format without an alpha mask counts as opaque,
    // and one with alpha in another pixel size counts as see-through.
    if (!s->format || s->format->BytesPerPixel != 4 || s->format->Amask == 0) return !s->format || s->format->Amask == 0;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    const Uint32 mask = s->format->Amask;
    for (int y = 0; y < s->h && opaque; ++y) {
        // The pitch is in bytes and may include padding, so the row is found on a byte pointer
        // before the cast.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

// A length attribute of the root element in pixels ("120" or "120px"); anything else is left to
// the SVG reader.
std::optional<float> pixelLength(std::string_view root, std::string_view attribute) {
    for (size_t at = root.find(attribute); at != std::string_view::npos; at = root.find(attribute, at + 1)) {
        // A whole attribute name: "width" must not match inside "stroke-width".
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(root[at - 1]));
        size_t i = at + attribute.size();
        while (i < root.size() && std::isspace(static_cast<unsigned char>(root[i]))) ++i;
        if (!starts || i >= root.size() || root[i] != '=') continue;
        ++i;
        while (i < root.size() && std::isspace(static_cast<unsigned char>(root[i]))) ++i;
        if (i >= root.size() || (root[i] != '"' && root[i] != '\'')) return std::nullopt;
        const char quote = root[i++];
        const size_t end = root.find(quote, i);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view value = root.substr(i, end - i);
        if (value.size() > 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
        float v = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec != std::errc() || ptr != value.data() + value.size() || !(v > 0) || !std::isfinite(v)) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> svgPixelSize(std::string_view svg) {
    const size_t open = svg.find("<svg");
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = svg.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view root = svg.substr(open, close - open);
    const auto w = pixelLength(root, "width"), h = pixelLength(root, "height");
    if (!w || !h) return std::nullopt;
    // The reader makes its surface the size rounded up.
    return std::make_pair(static_cast<int>(std::ceil(*w)), static_cast<int>(std::ceil(*h)));
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::string spritesFolder)
    : renderer_(renderer), folder_(std::move(spritesFolder)) {}

TextureCache::~TextureCache() {
    for (auto& [key, ref] : textures_)
        if (ref.texture) SDL_DestroyTexture(ref.texture);
}

TextureCache::Source& TextureCache::source(const std::string& name) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second;
    Source& s = sources_[name];
    const std::string path = folder_ + "/" + name + ".svg";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::warning("no picture " + path + ": the sprite \"" + name + "\" draws as nothing");
        return s;
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    if (length <= 0 || length > kMaxSvgBytes) {
        log::warning("picture " + path + " is empty or larger than 1 MiB: the sprite draws as nothing");
        return s;
    }
    in.seekg(0);
    s.bytes.resize(static_cast<size_t>(length));
    in.read(s.bytes.data(), length);
    // The SVG reader draws what it got of a file cut short without a word: a picture that does
    // not end its root element is refused by name instead.
    const size_t last = s.bytes.find_last_not_of(" \t\r\n");
    if (last == std::string::npos || last + 1 < 6 || s.bytes.compare(last + 1 - 6, 6, "</svg>") != 0) {
        log::warning("picture " + path + " is cut short (it does not end with </svg>): the sprite draws as nothing");
        s.bytes.clear();
        return s;
    }
    // Its size from its root element's width and height, when they are plain pixels: no
    // rasterising just to learn it. Other units are the reader's to work out.
    if (auto size = svgPixelSize(s.bytes)) {
        std::tie(s.width, s.height) = *size;
        s.ok = true;
        return s;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    SDL_Surface* natural = rw ? IMG_LoadSVG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!natural) {
        log::warning("picture " + path + " cannot be read (" + IMG_GetError() + "): the sprite draws as nothing");
        return s;
    }
    s.width = natural->w;
    s.height = natural->h;
    s.ok = s.width > 0 && s.height > 0;
    SDL_FreeSurface(natural);
    return s;
}

int TextureCache::stepFor(const Source& s, float pixelHeight) const {
    if (!(pixelHeight > 0)) return 0;
    float ratio = pixelHeight / static_cast<float>(s.height);
    return std::clamp(static_cast<int>(std::ceil(std::log2(std::max(ratio, 1e-3f)))), kMinStep, kMaxStep);
}

void TextureCache::prepare(std::string_view name, float pixelHeight) {
    if (name.empty()) return;
    const std::string plain = plainName(name);
    Source& s = source(plain);
    if (!s.ok) return;
    const int step = stepFor(s, pixelHeight);
    if (!textures_.contains(std::make_pair(plain, step))) rasterise(plain, s, step);
}

TextureRef TextureCache::get(std::string_view name, float pixelHeight) {
    if (name.empty()) return {};
    const std::string plain = plainName(name);
    Source& s = source(plain);
    if (!s.ok) return {};
    const int step = stepFor(s, pixelHeight);
    if (auto it = textures_.find(std::make_pair(plain, step)); it != textures_.end()) return it->second;
    // The nearest size made already, the larger one on a tie (shrinking keeps it sharp).
    const TextureRef* standIn = nullptr;
    int standInDistance = 0;
    for (int other = kMaxStep; other >= kMinStep; --other) {
        auto it = textures_.find(std::make_pair(plain, other));
        if (it == textures_.end() || !it->second) continue;
        const int distance = std::abs(other - step);
        if (!standIn || distance < standInDistance) {
            standIn = &it->second;
            standInDistance = distance;
        }
    }
    if (standIn) return *standIn;
    ++rasterisedInPlay_;
    return rasterise(plain, s, step);
}

TextureRef TextureCache::rasterise(const std::string& plain, Source& s, int step) {
    auto key = std::make_pair(plain, step);
    float scale = std::ldexp(1.0f, step);
    int w = std::clamp(static_cast<int>(std::lround(s.width * scale)), 1, kMaxTextureSide);
    int h = std::clamp(static_cast<int>(std::lround(s.height * scale)), 1, kMaxTextureSide);
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    TextureRef ref;
    if (surface) {
        ref.opaque = isOpaque(surface);
        ref.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        ref.width = surface->w;
        ref.height = surface->h;
        SDL_FreeSurface(surface);
        if (ref.texture) {
            SDL_SetTextureBlendMode(ref.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(ref.texture, SDL_ScaleModeLinear);
        }
    }
    if (!surface) {
        // Its size came from its root element: a body the reader cannot take shows up only now.
        log::warning("picture " + folder_ + "/" + plain + ".svg cannot be read (" + IMG_GetError() +
                     "): the sprite draws as nothing");
        s.ok = false;
        return {};
    }
    if (!ref.texture) log::warning("picture " + plain + " could not be made a texture: " + SDL_GetError());
    textures_[key] = ref;
    return ref;
}

}  // namespace engine::sdl
