// The game controllers SDL knows (its game-controller API, with the mappings SDL ships and any in
// SDL_GAMECONTROLLERCONFIG), opened as they are plugged in and closed as they go. Their events
// become what the window makes of them: the D-pad and the left stick move in the menus, every
// other button is a press or a release of one button (the window decides whether that is the
// pointer, or a menu's press or back).
#pragma once
#include <SDL.h>

#include <map>
#include <optional>

#include "engine/Input.h"

namespace engine::sdl {

class GameControllers {
public:
    GameControllers();
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // What one event means for the game.
    struct Meaning {
        enum class Kind {
            None,
            Move,        // a menu move (D-pad, left stick)
            ButtonDown,  // any other button
            ButtonUp,
            Removed,     // the controller `which` is gone, with whatever it held
        } kind = Kind::None;
        NavigationCommand move = NavigationCommand::Up;
        SDL_JoystickID which = -1;
        SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    };
    // Opens and closes controllers on their device events and reads their buttons and sticks;
    // events of no open controller mean nothing.
    Meaning handle(const SDL_Event& e);
    int count() const { return static_cast<int>(open_.size()); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        int stickX = 0, stickY = 0;  // -1, 0, 1: where the left stick points, with hysteresis
    };
    std::map<SDL_JoystickID, Pad> open_;
};

}  // namespace engine::sdl
