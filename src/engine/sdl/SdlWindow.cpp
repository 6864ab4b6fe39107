/*
 * Opens an SDL window, turns its input into one pointer for a World, and puts draw lists on screen
 * or into a PNG. Window creation comes first and ends by computing the 9:16 picture area; input
 * mapping, presenting and screenshots all work from that area, so it is recomputed on each size
 * change. Mouse, touch and space bar share one set of held flags, so the game sees a single press
 * and a single release however they overlap. Events are pumped with the World; painting needs just
 * the draw list.
 */
#include "engine/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>

#include "engine/AdvertOverlay.h"
#include "engine/AppFocus.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/World.h"

namespace engine::sdl {

namespace {
// Bit flags, so that several sources can be held at once in held_: mouse and space together make 1
// | 4 = 5.
enum Source : unsigned { kMouse = 1, kTouch = 2, kSpace = 4 };
constexpr float kCanvasAspect = 1080.0f / 1920.0f;
}  // namespace

// Returns null with `error` filled on failure. Once `w` exists, an early return lets the
// destructor undo whatever was made so far; before that, the subsystems must be shut down by hand.
std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string& error) {
    // Touches are read as touches; SDL's copies of them as mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL reads these two when textures and the renderer are created, so they have to be set
    // before either exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // SDL may settle for a driver that shows nothing. That counts as no display, unless the
    // options allow it or the environment names a driver explicitly.
    if ((driver == "offscreen" || driver == "dummy") && !options.invisibleDriverOk && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = "no display (only the " + driver + " video driver)";
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE));
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, rflags);
    // Without an accelerated renderer the software one is tried, and it is created without the
    // vsync flag. Both need target textures, because savePng paints into one.
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!w->renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(w->window_);
    // A failed query or a rate of 0 (unknown) leaves refreshRate_ at its initial value.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        w->refreshRate_ = mode.refresh_rate;
    w->painter_ = std::make_unique<WorldPainter>(w->renderer_, options.assetsFolder, options.fontFolder);
    w->layout();
    return w;
}

SdlWindow::~SdlWindow() {
    // The painter was built on the renderer, so it goes while the renderer is still alive. The
    // null checks cover an open() that stopped halfway.
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::layout() {
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    // With no drawable pixels the previous area stays, which also keeps a zero height out of the
    // division below.
    if (dw < 1 || dh < 1) return;
    // The largest 9:16 area that fits, centred; the rest is black bars.
    int w = dw, h = dh;
    if (static_cast<float>(dw) / static_cast<float>(dh) > kCanvasAspect)
        w = std::max(1, static_cast<int>(static_cast<float>(dh) * kCanvasAspect + 0.5f));
    else
        h = std::max(1, static_cast<int>(static_cast<float>(dw) / kCanvasAspect + 0.5f));
    // A 1920x1080 drawable is wider than 9:16, so w = int(1080 * 0.5625 + 0.5) = 608 and the area
    // starts at x = (1920 - 608) / 2 = 656.
    area_ = {(dw - w) / 2, (dh - h) / 2, w, h};
    // The game's screen is the area without the bars, so its coordinates are drawable pixels
    // counted from the area's corner.
    Screen::setSize(w, h);
}

void SdlWindow::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    layout();
}

// Takes drawable pixels with y down and gives game pixels with y up from the area's bottom. With
// the area at (656, 0) sized 608x1080, (960, 270) becomes (304, 810). `out` is written even when
// the result is false, which releases and drags outside the area rely on.
bool SdlWindow::toGame(float x, float y, Vector2& out) const {
    out = {x - static_cast<float>(area_.x), static_cast<float>(area_.h) - (y - static_cast<float>(area_.y))};
    return out.x >= 0 && out.y >= 0 && out.x <= static_cast<float>(area_.w) && out.y <= static_cast<float>(area_.h);
}

// While the painter reports a close button, the advert takes the press wherever it lands; only a
// hit on the button closes it.
bool SdlWindow::advertTakes(World& world, Vector2 at) {
    Rect close;
    if (!painter_->advertCloseButton(close)) return false;
    if (close.contains(at))
        if (auto* overlay = world.findService<AdvertOverlay>()) overlay->closePressed();
    return true;
}

// Only the first source to go down reaches the game or the advert; later ones just add their bit.
// swallowed_ is decided here and holds for the whole gesture, so a press the advert took never
// yields a move or release in the game.
void SdlWindow::press(World& world, int source, Vector2 at) {
    if (held_ == 0) {
        swallowed_ = advertTakes(world, at);
        if (!swallowed_) world.input().pointerPressed(at);
    }
    held_ |= static_cast<unsigned>(source);
}

void SdlWindow::release(World& world, int source, Vector2 at) {
    // A source whose press was not accepted, such as a click that began on the black bars, has no
    // bit set and ends here.
    if (!(held_ & static_cast<unsigned>(source))) return;
    held_ &= ~static_cast<unsigned>(source);
    // The last source up ends the press: with space and mouse held (5), letting go of space leaves
    // 1 and the game hears nothing until the mouse is released.
    if (held_ == 0 && !swallowed_) world.input().pointerReleased(at);
}

void SdlWindow::move(World& world, Vector2 at) {
    if (held_ != 0 && !swallowed_) world.input().pointerMoved(at);
}

bool SdlWindow::pumpEvents(World& world) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    // Mouse events come in window points; high-DPI drawables have more pixels.
    const float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
    // Already in game coordinates, so it skips toGame; without a spacePosition callback the space
    // bar presses the area's centre.
    auto spaceAt = [&] {
        return spacePosition ? spacePosition() : Vector2{static_cast<float>(area_.w) / 2, static_cast<float>(area_.h) / 2};
    };
    SDL_Event e;
    Vector2 at;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE) quit_ = true;
                else if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
                else if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) screenshotRequested_ = true;
                else if (e.key.keysym.sym == SDLK_SPACE && !e.key.repeat) press(world, kSpace, spaceAt());
                break;
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_SPACE) release(world, kSpace, spaceAt());
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
                    toGame(static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy, at))
                    press(world, kMouse, at);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    // The result is ignored on purpose: a button let go over the bars must still
                    // end the hold.
                    toGame(static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy, at);
                    release(world, kMouse, at);
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion counts only while the mouse itself holds, so hovering does not drag a
                // press made by space or touch.
                if (e.motion.which != SDL_TOUCH_MOUSEID && (held_ & kMouse)) {
                    toGame(static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy, at);
                    move(world, at);
                }
                break;
            case SDL_FINGERDOWN:
                // One finger is followed at a time; others are ignored until it lifts. Finger
                // positions arrive as fractions of the window, hence the scaling by drawable size.
                if (finger_ < 0 && toGame(e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh), at)) {
                    finger_ = static_cast<long long>(e.tfinger.fingerId);
                    press(world, kTouch, at);
                }
                break;
            case SDL_FINGERUP:
                if (static_cast<long long>(e.tfinger.fingerId) == finger_) {
                    finger_ = -1;
                    toGame(e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh), at);
                    release(world, kTouch, at);
                }
                break;
            case SDL_FINGERMOTION:
                if (static_cast<long long>(e.tfinger.fingerId) == finger_) {
                    toGame(e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh), at);
                    move(world, at);
                }
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: layout(); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // A hold does not outlast the focus: the player's finger is elsewhere.
                        if (held_ != 0) {
                            // Folding all held sources into one bit makes the single release below
                            // bring held_ to 0, whatever combination was down.
                            held_ = kMouse;
                            release(world, kMouse, world.input().pointerPosition());
                        }
                        finger_ = -1;
                        world.service<AppFocus>().set(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: world.service<AppFocus>().set(true); break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    // A quit request does not cut the loop short: events already queued are still handled before
    // false is returned.
    return !quit_;
}

void SdlWindow::present(const DrawList& list) {
    // The clear covers the whole window, which is what paints the bars black; the painter then
    // fills only the area.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    painter_->paint(list, area_);
    SDL_RenderPresent(renderer_);
}

bool SdlWindow::savePng(const DrawList& list, const std::string& path, std::string& error) {
    const int w = area_.w, h = area_.h;
    // The texture has the area's size and is painted from (0, 0), so the saved picture has no
    // bars.
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) {
        error = std::string("cannot paint offscreen: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    painter_->paint(list, SDL_Rect{0, 0, w, h});
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // Pixels are read from the current target, so this must come before the target is set back to
    // the window.
    bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(target);
    if (!ok) {
        error = std::string("cannot read the picture back: ") + SDL_GetError();
        if (shot) SDL_FreeSurface(shot);
        return false;
    }
    // Opaque, as the window shows it.
    auto* px = static_cast<Uint8*>(shot->pixels);
    // RGBA32 stores bytes in the order R, G, B, A, so alpha is at offset 3. Rows are stepped by
    // pitch, which may be larger than w * 4.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * shot->pitch + x * 4 + 3] = 255;
    // Writing beside the destination and renaming afterwards keeps a half-written picture from
    // appearing under `path`.
    const std::string temp = path + ".part";
    ok = IMG_SavePNG(shot, temp.c_str()) == 0;
    SDL_FreeSurface(shot);
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        // The message is built before the cleanup, because remove() overwrites `ec`.
        error = "cannot write " + path + ": " + (ok ? ec.message() : std::string(IMG_GetError()));
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::sdl
