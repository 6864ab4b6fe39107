/*
 * Turns SDL controller events into menu moves, button presses and releases, or a removal. Device
 * events keep a map of open controllers keyed by instance id, and button and axis events are
 * looked up in it, so one from a controller not in the map comes back as kind None. Each axis of
 * the left stick is reduced to -1, 0 or 1 and remembered per controller, since a move is reported
 * only when that step changes.
 */
#include "engine/sdl/GameControllers.h"

#include <string>

#include "engine/Log.h"

namespace engine::sdl {
namespace {

// The stick points somewhere past half way, and back at the middle below a third: a stick resting
// near the threshold does not flicker between two moves.
constexpr int kPushed = 16384, kReleased = 10923;

// Between the two thresholds the previous step stands. From 0, a value of 12000 stays 0 and 16384
// gives 1; falling back to 12000 keeps 1, and 10922 gives 0. A swing straight to -16384 gives -1
// without passing through 0.
int stickStep(int was, Sint16 value) {
    if (value >= kPushed) return 1;
    if (value <= -kPushed) return -1;
    if (value > -kReleased && value < kReleased) return 0;
    return was;
}

}  // namespace

GameControllers::GameControllers() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log::warning(std::string("no game controllers: ") + SDL_GetError());
    // Already connected controllers arrive as device-added events, like those plugged in later.
}

GameControllers::~GameControllers() {
    // Controllers are closed while the subsystem that owns them is still up.
    for (auto& [id, pad] : open_) SDL_GameControllerClose(pad.controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

GameControllers::Meaning GameControllers::handle(const SDL_Event& e) {
    Meaning m;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                log::warning(std::string("a game controller could not be opened: ") + SDL_GetError());
                break;
            }
            // An added event carries a device index, while the later events carry the instance id,
            // so the map needs the id asked from the opened controller.
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (open_.count(id)) {
                SDL_GameControllerClose(c);  // opened twice: SDL counts the references
                break;
            }
            open_[id].controller = c;
            const char* name = SDL_GameControllerName(c);
            log::info(std::string("game controller connected: ") + (name ? name : "unnamed"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = open_.find(e.cdevice.which);
            if (it == open_.end()) break;
            m.kind = Meaning::Kind::Removed;
            m.which = e.cdevice.which;
            SDL_GameControllerClose(it->second.controller);
            open_.erase(it);
            log::info("game controller disconnected");
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = open_.find(e.cbutton.which);
            if (it == open_.end()) break;
            const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            m.which = e.cbutton.which;
            switch (button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP: m.move = NavigationCommand::Up; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: m.move = NavigationCommand::Down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: m.move = NavigationCommand::Left; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: m.move = NavigationCommand::Right; break;
                default:
                    m.kind = down ? Meaning::Kind::ButtonDown : Meaning::Kind::ButtonUp;
                    m.button = button;
                    // Returns at once, so the D-pad's line below cannot turn a press into a Move.
                    return m;
            }
            // A D-pad release leaves the kind at None, though move and which are filled in.
            if (down) m.kind = Meaning::Kind::Move;
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = open_.find(e.caxis.which);
            if (it == open_.end()) break;
            Pad& pad = it->second;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                const int step = stickStep(pad.stickX, e.caxis.value);
                if (step != pad.stickX && step != 0) {
                    m.kind = Meaning::Kind::Move;
                    m.move = step > 0 ? NavigationCommand::Right : NavigationCommand::Left;
                }
                // Stored even when no move came of it: without the return to 0, a second push the
                // same way would look unchanged and be lost.
                pad.stickX = step;
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // SDL's stick y grows downward.
                const int step = stickStep(pad.stickY, e.caxis.value);
                if (step != pad.stickY && step != 0) {
                    m.kind = Meaning::Kind::Move;
                    m.move = step > 0 ? NavigationCommand::Down : NavigationCommand::Up;
                }
                pad.stickY = step;
            }
            break;
        }
        default: break;
    }
    return m;
}

}  // namespace engine::sdl
