// The game's window: an SDL window with an SDL_Renderer (linear filtering, batching), the game
// area letterboxed to the canvas's 9:16 shape inside it, high-DPI aware, F11 for fullscreen, Esc
// or the close button to quit, F12 for a screenshot. Events become the game's one button, the
// primary pointer (any mouse button, the first touch, any other key, any game-controller button),
// the menus' navigation (arrow keys, Tab, Enter, Backspace; D-pad, left stick, A, B), focus
// changes (AppFocus) and the screen's size; an advert on screen takes the pointer for its close
// button.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/sdl/WorldPainter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_KeyboardEvent;

namespace engine {
class World;
}

namespace engine::sdl {

class GameControllers;

struct WindowOptions {
    int width = 540, height = 960;  // window points
    // Pixels per point where the platform does not scale windows itself (X11): 0 takes the
    // desktop's (GDK_SCALE, else QT_SCALE_FACTOR, else 1). Wayland and others give the window a
    // drawable of their own scale, and this is left alone.
    float scale = 0;
    bool hidden = false;            // for screenshots: nothing shows, frames are painted offscreen
    bool vsync = true;
    // Whether a video driver that shows nothing (offscreen, dummy) will do: yes for screenshots;
    // for play only when asked for by name in SDL_VIDEODRIVER.
    bool invisibleDriverOk = false;
    std::string title = "beatsling";
    std::string assetsFolder;       // holds sprites/
    std::string fontFolder = "/usr/share/fonts/truetype/dejavu";
};

class SdlWindow {
public:
    // Opens the window; nullptr with `error` set when no display can be opened.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Handles the events that came in: false once the player asked to quit.
    bool pumpEvents(World& world);
    // Gives the world the game area's size in pixels as its screen (pumpEvents does it too).
    void fitWorld(World& world) const;
    // Paints a frame's draw list and shows it.
    void present(const DrawList& list);
    // Makes what a scene that just loaded shows (its list's scenePictures and texts) at its sizes.
    void prepare(const DrawList& list);
    // Paints a draw list offscreen at the game area's size and writes it as a PNG file (whole or
    // not at all). False with `error` set when it cannot.
    bool savePng(const DrawList& list, const std::string& path, std::string& error);

    // Where a key or a controller button presses (a screen point: the car). Unset, the game area's
    // centre; set but giving nothing (no car: the menus), keys and buttons only navigate: Enter,
    // Space and A press the focused widget, Backspace and B go back. They navigate too while a
    // widget has the focus or the interface covers the car (a result panel).
    std::function<std::optional<Vector2>()> buttonPosition;

    // F12 asks for a picture of the frame; the caller takes it (savePng) and clears the request.
    bool takeScreenshotRequest() {
        bool r = screenshotRequested_;
        screenshotRequested_ = false;
        return r;
    }

    int refreshRate() const { return refreshRate_; }
    // Drawable pixels per window point, as the window came out.
    float pixelsPerPoint() const { return pixelsPerPoint_; }
    bool quitRequested() const { return quit_; }
    WorldPainter& painter() { return *painter_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // The game area in drawable pixels.
    SDL_Rect gameArea() const { return area_; }
    void toggleFullscreen();

private:
    SdlWindow() = default;
    void layout();  // the game area from the drawable size
    bool toGame(float drawableX, float drawableY, Vector2& out) const;
    // How long before this poll the event being handled came (seconds); 0 for what the window
    // makes up itself (letting go of all when it loses focus).
    double eventAge_ = 0;
    void press(World& world, int source, Vector2 at);
    void release(World& world, int source, Vector2 at);
    void move(World& world, Vector2 at);
    bool advertTakes(World& world, Vector2 at);
    // A key or a controller button went down or up: the pointer, or what `inMenus` means to the
    // menus when there is no car or a menu widget has the focus.
    void buttonDown(World& world, unsigned source, long long which, std::optional<NavigationCommand> inMenus);
    void buttonUp(World& world, unsigned source, long long which);
    void key(World& world, const SDL_KeyboardEvent& e);
    void letGoOfAll(World& world);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<WorldPainter> painter_;
    SDL_Rect area_{};
    int refreshRate_ = 60;
    float pixelsPerPoint_ = 1;
    bool quit_ = false;
    std::unique_ptr<GameControllers> pads_;
    unsigned held_ = 0;          // which sources hold the pointer (bits)
    unsigned mouseButtons_ = 0;  // the mouse buttons holding it (bits)
    // The keys (by keycode) and controller buttons (controller id << 8 | button) holding it.
    std::set<long long> keysHeld_, padButtonsHeld_;
    long long finger_ = -1;      // the touch that acts as the pointer
    bool swallowed_ = false;     // the current press went to the advert
    bool screenshotRequested_ = false;
};

// The window as the platform's renderer: each frame's list is painted and shown.
class WindowRenderer : public Renderer {
public:
    explicit WindowRenderer(SdlWindow& window) : window_(window) {}
    void paint(const std::shared_ptr<const DrawList>& list) override { window_.present(*list); }
    bool preparesScenes() const override { return true; }
    void prepare(const DrawList& first) override { window_.prepare(first); }
    const char* name() const override { return "window"; }

private:
    SdlWindow& window_;
};

}  // namespace engine::sdl
