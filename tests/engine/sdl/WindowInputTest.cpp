// The window's events as the game reads them: the left mouse button, the first touch and the
// space bar are one primary pointer in screen points from the game area's bottom-left; SDL's mouse
// copies of touches are ignored; losing the focus lets go of a hold and tells AppFocus. Needs a
// display (scripts/test runs the suite under xvfb-run); the window stays hidden.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/AppFocus.h"
#include "engine/Input.h"
#include "engine/Paths.h"
#include "engine/World.h"
#include "engine/sdl/HiddenWindow.h"
#include "engine/sdl/SdlWindow.h"

namespace {

using engine::Input;
using engine::Vector2;

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
        window = openHiddenWindow();
        ASSERT_TRUE(window);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Pushes the events, lets the window read them and steps one frame.
    void frame(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        window->pumpEvents(world);
        world.step(1.0f / 60);
    }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    engine::World world;
    std::unique_ptr<engine::sdl::SdlWindow> window;
};

TEST_F(WindowInput, MouseTouchAndSpaceAreOnePointerInGamePoints) {
    ASSERT_EQ(window->gameArea().w, 540);
    ASSERT_EQ(window->gameArea().h, 960);
    // Mouse: window y grows downward, game y upward.
    frame({mouse(SDL_MOUSEBUTTONDOWN, 100, 200)});
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{100, 760}));
    // A second source while the mouse holds changes nothing; the pointer goes up with the last.
    frame({finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)});
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_FALSE(Input::pointerDown());
    frame({mouse(SDL_MOUSEBUTTONUP, 100, 200)});
    EXPECT_TRUE(Input::pointerHeld());
    frame({finger(SDL_FINGERUP, 7, 0.25f, 0.75f)});
    EXPECT_TRUE(Input::pointerUp());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{135, 240}));

    // SDL's mouse copy of a touch is not a second press.
    frame({mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)});
    EXPECT_FALSE(Input::pointerDown());

    // The space bar presses where the game says (the car), and holds until it is let go.
    window->buttonPosition = [] { return Vector2{270, 300}; };
    frame({key(SDL_KEYDOWN, SDLK_SPACE)});
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{270, 300}));
    frame({});
    EXPECT_TRUE(Input::pointerHeld());
    frame({key(SDL_KEYUP, SDLK_SPACE)});
    EXPECT_TRUE(Input::pointerUp());
    EXPECT_FALSE(window->quitRequested());
    frame({key(SDL_KEYDOWN, SDLK_ESCAPE)});
    EXPECT_TRUE(window->quitRequested());
}

TEST_F(WindowInput, TheWheelScrollsWhereTheMouseStandsAndPressesNothing) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -2;
    e.wheel.preciseY = -2;
    e.wheel.mouseX = 100;
    e.wheel.mouseY = 200;
    frame({e});
    EXPECT_FLOAT_EQ(Input::wheelLines(), -2);
    EXPECT_EQ(Input::wheelPosition(), (Vector2{100, 760}));
    EXPECT_FALSE(Input::pointerDown());
    // A "natural" (flipped) wheel turned the same way means the other direction.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    frame({e});
    EXPECT_FLOAT_EQ(Input::wheelLines(), 2);
    frame({});
    EXPECT_EQ(Input::wheelLines(), 0) << "a notch counts in one frame only";
}

TEST_F(WindowInput, LosingTheFocusLetsGoAndTellsTheGame) {
    std::vector<bool> seen;
    world.service<engine::AppFocus>().changed += [&](bool f) { seen.push_back(f); };
    frame({mouse(SDL_MOUSEBUTTONDOWN, 50, 50)});
    ASSERT_TRUE(Input::pointerHeld());
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    frame({lost});
    EXPECT_TRUE(Input::pointerUp());
    EXPECT_FALSE(world.service<engine::AppFocus>().focused());
    SDL_Event gained = lost;
    gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    frame({gained});
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace
