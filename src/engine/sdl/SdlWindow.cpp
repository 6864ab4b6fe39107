#include "engine/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/AdvertOverlay.h"
#include "engine/AppFocus.h"
#include "engine/FileDrops.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/UiNavigation.h"
#include "engine/UiRaycast.h"
#include "engine/World.h"
#include "engine/sdl/GameControllers.h"

namespace engine::sdl {

namespace {
enum Source : unsigned { kMouse = 1, kTouch = 2, kKeys = 4, kPad = 8 };
constexpr float kCanvasAspect = 1080.0f / 1920.0f;

// The keys that move in the menus; none of them is the one button.
std::optional<NavigationCommand> menuKey(const SDL_Keysym& k) {
    switch (k.sym) {
        case SDLK_UP: return NavigationCommand::Up;
        case SDLK_DOWN: return NavigationCommand::Down;
        case SDLK_LEFT: return NavigationCommand::Left;
        case SDLK_RIGHT: return NavigationCommand::Right;
        case SDLK_TAB: return (k.mod & KMOD_SHIFT) ? NavigationCommand::Previous : NavigationCommand::Next;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return NavigationCommand::Press;
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return NavigationCommand::Back;
        default: return std::nullopt;
    }
}

// The desktop's scale on a platform that leaves it to the programs: the toolkits' variables, which
// desktops set for their X11 sessions.
float desktopScale() {
    for (const char* name : {"GDK_SCALE", "QT_SCALE_FACTOR"}) {
        const char* v = SDL_getenv(name);
        if (!v || !*v) continue;
        char* end = nullptr;
        const double f = std::strtod(v, &end);
        if (end != v && *end == '\0' && f >= 0.5 && f <= 8) return static_cast<float>(f);
        log::warning(std::string("ignoring ") + name + "=\"" + v + "\": not a scale from 0.5 to 8");
    }
    return 1;
}

// What a controller button means to a menu with the focus or where no car plays.
std::optional<NavigationCommand> menuButton(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START: return NavigationCommand::Press;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK: return NavigationCommand::Back;
        default: return std::nullopt;
    }
}
#if defined(__SANITIZE_ADDRESS__)
// The GL driver (Mesa's, loaded by the renderer) is unloaded when the display closes, and what it
// kept in its globals then looks leaked from a module the leak checker can no longer name, so no
// suppression can reach it. Under the checker the drivers stay loaded until the process ends.
void keepGraphicsDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif
// The video drivers this SDL was built with, in its own order, less one.
std::string videoDriversBut(std::string_view left) {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || left == name) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string& error) {
    // Touches are read as touches; SDL's copies of them as mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Controllers are read in the background too: a window that lost the focus still sees a
    // button let go.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On a Wayland desktop the window is a Wayland one, drawn at the screen's own scale; through
    // XWayland a scaled desktop would stretch a small picture. X11 is the fallback.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (wayland && *wayland && !(asked && *asked)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
    // Without a runtime folder and without a socket path no Wayland display can be reached, and
    // probing for one only prints the client library's complaint on stderr: the other drivers.
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    if (!(asked && *asked) && !(runtime && *runtime) && !(wayland && *wayland == '/'))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriversBut("wayland").c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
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
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!w->renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
#if defined(__SANITIZE_ADDRESS__)
    keepGraphicsDriversLoaded();
#endif
    // Where the platform gives no more pixels than points, the window takes the desktop's scale in
    // pixels itself, so the art is rasterised at the screen's size, not stretched.
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(w->renderer_, &pw, &ph);
    w->pixelsPerPoint_ = static_cast<float>(pw) / static_cast<float>(std::max(options.width, 1));
    const float scale = options.scale > 0 ? options.scale : desktopScale();
    if (w->pixelsPerPoint_ < 1.01f && scale > 1.01f) {
        SDL_SetWindowSize(w->window_, static_cast<int>(static_cast<float>(options.width) * scale + 0.5f),
                          static_cast<int>(static_cast<float>(options.height) * scale + 0.5f));
        if (!options.hidden) SDL_SetWindowPosition(w->window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        SDL_GetRendererOutputSize(w->renderer_, &pw, &ph);
        w->pixelsPerPoint_ = static_cast<float>(pw) / static_cast<float>(std::max(options.width, 1));
    }
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(w->window_);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        w->refreshRate_ = mode.refresh_rate;
    w->painter_ = std::make_unique<WorldPainter>(w->renderer_, options.assetsFolder, options.fontFolder);
    w->pads_ = std::make_unique<GameControllers>();
    w->layout();
    return w;
}

SdlWindow::~SdlWindow() {
    pads_.reset();
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::layout() {
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    if (dw < 1 || dh < 1) return;
    // The largest 9:16 area that fits, centred; the rest is black bars.
    int w = dw, h = dh;
    if (static_cast<float>(dw) / static_cast<float>(dh) > kCanvasAspect)
        w = std::max(1, static_cast<int>(static_cast<float>(dh) * kCanvasAspect + 0.5f));
    else
        h = std::max(1, static_cast<int>(static_cast<float>(dw) / kCanvasAspect + 0.5f));
    area_ = {(dw - w) / 2, (dh - h) / 2, w, h};
}

void SdlWindow::fitWorld(World& world) const {
    const Vector2 pixels{static_cast<float>(area_.w), static_cast<float>(area_.h)};
    if (area_.w > 0 && area_.h > 0 && world.screenSize() != pixels) world.setScreenSize(pixels);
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

void SdlWindow::press(World& world, int source, Vector2 at) {
    if (held_ == 0) {
        swallowed_ = advertTakes(world, at);
        if (!swallowed_) world.input().pointerPressed(at, eventAge_);
    }
    held_ |= static_cast<unsigned>(source);
}

void SdlWindow::release(World& world, int source, Vector2 at) {
    if (!(held_ & static_cast<unsigned>(source))) return;
    held_ &= ~static_cast<unsigned>(source);
    if (held_ == 0 && !swallowed_) world.input().pointerReleased(at, eventAge_);
}

void SdlWindow::buttonDown(World& world, unsigned source, long long which, std::optional<NavigationCommand> inMenus) {
    const std::optional<Vector2> at =
        buttonPosition ? buttonPosition()
                       : std::optional<Vector2>(Vector2{static_cast<float>(area_.w) / 2, static_cast<float>(area_.h) / 2});
    auto* navigation = world.findService<ui::Navigation>();
    // A press at the car that lands on the interface (a result panel over the road) would do
    // nothing for the car: there the menu keys and buttons work the panel instead.
    const bool forMenus = !at || (navigation && navigation->hasFocus()) || ui::isPointerOverUi(*at);
    if (forMenus && (inMenus || !at)) {
        if (inMenus) world.input().navigate(*inMenus);
        return;
    }
    std::set<long long>& held = source == kPad ? padButtonsHeld_ : keysHeld_;
    if (!held.insert(which).second) return;
    press(world, static_cast<int>(source), *at);
}

void SdlWindow::buttonUp(World& world, unsigned source, long long which) {
    std::set<long long>& held = source == kPad ? padButtonsHeld_ : keysHeld_;
    if (held.erase(which) == 0 || !held.empty()) return;
    std::optional<Vector2> at = buttonPosition ? buttonPosition() : std::nullopt;
    release(world, static_cast<int>(source), at.value_or(world.input().pointerPosition()));
}

void SdlWindow::key(World& world, const SDL_KeyboardEvent& e) {
    const SDL_Keycode sym = e.keysym.sym;
    const bool down = e.type == SDL_KEYDOWN;
    if (sym == SDLK_ESCAPE) {
        if (down) quit_ = true;
    } else if (sym == SDLK_F11) {
        if (down && !e.repeat) toggleFullscreen();
    } else if (sym == SDLK_F12) {
        if (down && !e.repeat) screenshotRequested_ = true;
    } else if (auto command = menuKey(e.keysym)) {
        // Held arrows and Tab repeat their move; a held Enter or Backspace acts once.
        if (down && (!e.repeat || command < NavigationCommand::Press)) world.input().navigate(*command);
    } else if (down) {
        if (!e.repeat) buttonDown(world, kKeys, sym, sym == SDLK_SPACE ? std::optional(NavigationCommand::Press) : std::nullopt);
    } else {
        buttonUp(world, kKeys, sym);
    }
}

void SdlWindow::letGoOfAll(World& world) {
    keysHeld_.clear();
    padButtonsHeld_.clear();
    mouseButtons_ = 0;
    if (held_ != 0) {
        held_ = kMouse;
        release(world, kMouse, world.input().pointerPosition());
    }
    finger_ = -1;
}

void SdlWindow::move(World& world, Vector2 at) {
    if (held_ != 0 && !swallowed_) world.input().pointerMoved(at);
}

bool SdlWindow::pumpEvents(World& world) {
    // A world started after the window opened (each run's) sees the window's pixels from its
    // first frame.
    fitWorld(world);
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    // Mouse events come in window points; high-DPI drawables have more pixels.
    const float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
    SDL_Event e;
    Vector2 at;
    // Events are stamped when they came (milliseconds); the frame about to run ends about now.
    const Uint32 polledAt = SDL_GetTicks();
    while (SDL_PollEvent(&e)) {
        eventAge_ = SDL_TICKS_PASSED(polledAt, e.common.timestamp) ? (polledAt - e.common.timestamp) / 1000.0 : 0.0;
        switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    world.service<FileDrops>().push(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: key(world, e.key); break;
            case SDL_MOUSEBUTTONDOWN: {
                // Any button: the first one down presses, the last one up lets go.
                const unsigned bit = 1u << (e.button.button & 31);
                if (e.button.which != SDL_TOUCH_MOUSEID &&
                    toGame(static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy, at)) {
                    mouseButtons_ |= bit;
                    press(world, kMouse, at);
                }
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                const unsigned bit = 1u << (e.button.button & 31);
                if (e.button.which != SDL_TOUCH_MOUSEID && (mouseButtons_ & bit)) {
                    mouseButtons_ &= ~bit;
                    toGame(static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy, at);
                    if (mouseButtons_ == 0) release(world, kMouse, at);
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION: {
                using Kind = GameControllers::Meaning::Kind;
                const GameControllers::Meaning m = pads_->handle(e);
                const long long button = static_cast<long long>(m.which) << 8 | (m.button & 0xff);
                if (m.kind == Kind::Move) world.input().navigate(m.move);
                else if (m.kind == Kind::ButtonDown) buttonDown(world, kPad, button, menuButton(m.button));
                else if (m.kind == Kind::ButtonUp) buttonUp(world, kPad, button);
                else if (m.kind == Kind::Removed) {
                    // What the controller held lets go with it, as a lifted finger would.
                    std::erase_if(padButtonsHeld_, [&](long long b) { return (b >> 8) == m.which; });
                    if (padButtonsHeld_.empty() && (held_ & kPad)) release(world, kPad, world.input().pointerPosition());
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                // Where the mouse stands, not where the last press was: the wheel scrolls what it is over.
                const float lines = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                if (lines != 0 &&
                    toGame(static_cast<float>(e.wheel.mouseX) * sx, static_cast<float>(e.wheel.mouseY) * sy, at))
                    world.input().wheel(at, lines);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && (held_ & kMouse)) {
                    toGame(static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy, at);
                    move(world, at);
                }
                break;
            case SDL_FINGERDOWN:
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
                    case SDL_WINDOWEVENT_RESIZED:
                        layout();
                        fitWorld(world);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // A hold does not outlast the focus: the player's finger is elsewhere.
                        letGoOfAll(world);
                        world.service<AppFocus>().set(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: world.service<AppFocus>().set(true); break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    eventAge_ = 0;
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

void SdlWindow::prepare(const DrawList& list) { painter_->prepare(list, area_); }

bool SdlWindow::savePng(const DrawList& list, const std::string& path, std::string& error) {
    const int w = area_.w, h = area_.h;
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
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * shot->pitch + x * 4 + 3] = 255;
    // Encoded in memory and written whole, so the file lands as every other file of ours does: a
    // link writes its target, a FIFO or device is written in place, never renamed over.
    std::string png;
    SDL_RWops* into = SDL_AllocRW();
    if (into) {
        into->hidden.unknown.data1 = &png;
        // SDL_AllocRW leaves the other calls unset; a PNG encoder only writes.
        into->size = [](SDL_RWops*) -> Sint64 { return -1; };
        into->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
        into->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        into->write = [](SDL_RWops* self, const void* bytes, size_t size, size_t count) -> size_t {
            static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(bytes), size * count);
            return count;
        };
        into->close = [](SDL_RWops* self) -> int {
            SDL_FreeRW(self);
            return 0;
        };
    }
    ok = into && IMG_SavePNG_RW(shot, into, 1) == 0;
    SDL_FreeSurface(shot);
    if (!ok) {
        error = "cannot write " + path + ": " + std::string(into ? IMG_GetError() : SDL_GetError());
        return false;
    }
    try {
        files::writeWhole(path, png);
    } catch (const FileError& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace engine::sdl
