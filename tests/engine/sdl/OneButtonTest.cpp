// The game's one button from any device through the window: any mouse button, any key but the
// reserved and menu keys, any game-controller button (an SDL virtual controller, plugged in and
// pulled while the window is open) press and let go of the pointer on the same frames as the left
// mouse button; the menus move, press and go back with the D-pad, A and B and with the arrow keys,
// Enter and Backspace; and level 1 is won through the keys and through the controller. Needs a
// display (scripts/test runs the suite under xvfb-run); the window stays hidden.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestDataFolder.h"
#include "economy/DailyRewardManager.h"
#include "engine/sdl/HiddenWindow.h"
#include "autoplay/Autopilot.h"
#include "app/HeadlessPlatform.h"
#include "autoplay/LevelRun.h"
#include "engine/FrameLoop.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Paths.h"
#include "engine/PointerScript.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/UiNavigation.h"
#include "engine/World.h"
#include "engine/sdl/SdlWindow.h"
#include "frontend/MenuTestWorld.h"
#include "frontend/RunChoice.h"
#include "hud/LosePanel.h"
#include "run/GameManager.h"
#include "common/TagsAndKeys.h"
#include "engine/Camera.h"

namespace {

using engine::Input;
using engine::NavigationCommand;
using engine::Vector2;

// A controller as SDL's virtual joystick driver makes one: every standard button and axis, seen
// through the game-controller API as any mapped controller is.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.name = "beatsling test pad";
        device_ = SDL_JoystickAttachVirtualEx(&d);
        if (device_ >= 0) joystick_ = SDL_JoystickOpen(device_);
    }
    ~VirtualPad() { pull(); }
    bool ok() const { return joystick_ != nullptr; }
    void set(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void stick(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
    void pull() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        joystick_ = nullptr;
        device_ = -1;
    }

private:
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class OneButton : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
        window = openHiddenWindow();
        ASSERT_TRUE(window);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window->buttonPosition = [] { return Vector2{270, 300}; };
    }
    void frame(std::initializer_list<SDL_Event> events = {}) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        window->pumpEvents(world);
        world.step(1.0f / 60);
    }
    // What the pointer did in each frame: "d" down, "h" held, "u" up, "-" nothing.
    std::string pointer() const {
        return Input::pointerDown() ? "d" : Input::pointerUp() ? "u" : Input::pointerHeld() ? "h" : "-";
    }
    static SDL_Event mouse(Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = 100;
        e.button.y = 200;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode k, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        return e;
    }

    engine::World world;
    std::unique_ptr<engine::sdl::SdlWindow> window;
};

TEST_F(OneButton, EveryButtonOfEveryDevicePressesOnTheFramesTheMouseDoes) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    frame();  // the controller is seen
    struct Device {
        const char* name;
        std::function<void(bool down)> act;
    };
    auto mouseButton = [&](Uint8 b) {
        return [this, b](bool down) {
            SDL_Event e = mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, b);
            SDL_PushEvent(&e);
        };
    };
    auto keyboard = [&](SDL_Keycode k) {
        return [k](bool down) {
            SDL_Event e = key(down ? SDL_KEYDOWN : SDL_KEYUP, k);
            SDL_PushEvent(&e);
        };
    };
    auto controller = [&](SDL_GameControllerButton b) { return [&pad, b](bool down) { pad.set(b, down); }; };
    const std::vector<Device> devices = {
        {"left mouse button", mouseButton(SDL_BUTTON_LEFT)},
        {"right mouse button", mouseButton(SDL_BUTTON_RIGHT)},
        {"middle mouse button", mouseButton(SDL_BUTTON_MIDDLE)},
        {"space bar", keyboard(SDLK_SPACE)},
        {"letter key", keyboard(SDLK_j)},
        {"shift key", keyboard(SDLK_LSHIFT)},
        {"controller A", controller(SDL_CONTROLLER_BUTTON_A)},
        {"controller B", controller(SDL_CONTROLLER_BUTTON_B)},
        {"controller right shoulder", controller(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)},
        {"controller start", controller(SDL_CONTROLLER_BUTTON_START)},
    };
    std::string mouseFrames;
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        std::string seen;
        // Down between frames 1 and 2, up between frames 4 and 5.
        for (int f = 0; f < 7; ++f) {
            if (f == 1) d.act(true);
            if (f == 4) d.act(false);
            frame();
            seen += pointer();
        }
        if (mouseFrames.empty()) mouseFrames = seen;
        EXPECT_EQ(seen, mouseFrames);
    }
    EXPECT_EQ(mouseFrames, "-dhhu--");
}

TEST_F(OneButton, ReservedAndMenuKeysAreNoPointerAndTwoButtonsHoldUntilTheLastLetsGo) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_F11, SDLK_F12, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_TAB, SDLK_RETURN,
                          SDLK_KP_ENTER, SDLK_BACKSPACE}) {
        SCOPED_TRACE(SDL_GetKeyName(k));
        frame({key(SDL_KEYDOWN, k)});
        EXPECT_EQ(pointer(), "-");
        frame({key(SDL_KEYUP, k)});
        EXPECT_EQ(pointer(), "-");
    }
    EXPECT_TRUE(window->quitRequested());  // Esc
    // The menu keys became navigation commands, in order.
    frame({key(SDL_KEYDOWN, SDLK_UP), key(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT), key(SDL_KEYDOWN, SDLK_RETURN),
           key(SDL_KEYDOWN, SDLK_BACKSPACE)});
    auto nav = Input::navigation();
    EXPECT_EQ(std::vector<NavigationCommand>(nav.begin(), nav.end()),
              (std::vector<NavigationCommand>{NavigationCommand::Up, NavigationCommand::Previous, NavigationCommand::Press,
                                              NavigationCommand::Back}));

    // A key and a mouse button: the pointer goes up only when both are let go.
    frame({key(SDL_KEYDOWN, SDLK_a)});
    EXPECT_EQ(pointer(), "d");
    EXPECT_EQ(Input::pointerPosition(), (Vector2{270, 300}));
    frame({mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)});
    frame({key(SDL_KEYUP, SDLK_a)});
    EXPECT_EQ(pointer(), "h");
    frame({mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT)});
    EXPECT_EQ(pointer(), "u");
    // A key held down repeats: no second press.
    SDL_Event repeat = key(SDL_KEYDOWN, SDLK_a);
    repeat.key.repeat = 1;
    frame({key(SDL_KEYDOWN, SDLK_a)});
    frame({repeat, repeat});
    EXPECT_EQ(pointer(), "h");
    frame({key(SDL_KEYUP, SDLK_a)});
    EXPECT_EQ(pointer(), "u");
}

TEST_F(OneButton, ControllerPluggedInWhileOpenPlaysAndPullingItLetsGo) {
    frame();
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->ok()) << SDL_GetError();
    frame();
    pad->set(SDL_CONTROLLER_BUTTON_X, true);
    frame();
    EXPECT_EQ(pointer(), "d");
    frame();
    EXPECT_EQ(pointer(), "h");
    pad.reset();  // pulled out while held
    frame();
    EXPECT_EQ(pointer(), "u");
    // The D-pad and the left stick move in the menus; the stick once per push past half way.
    VirtualPad again;
    ASSERT_TRUE(again.ok());
    frame();
    std::vector<NavigationCommand> moves;
    auto frameTakingMoves = [&] {
        frame();
        moves.insert(moves.end(), Input::navigation().begin(), Input::navigation().end());
    };
    again.set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    frameTakingMoves();
    again.set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    again.stick(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    frameTakingMoves();
    again.stick(SDL_CONTROLLER_AXIS_LEFTY, 25000);  // still pushed: no new move
    frameTakingMoves();
    again.stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frameTakingMoves();
    again.stick(SDL_CONTROLLER_AXIS_LEFTY, -30000);
    frameTakingMoves();
    EXPECT_EQ(moves, (std::vector<NavigationCommand>{NavigationCommand::Right, NavigationCommand::Down,
                                                     NavigationCommand::Up}));
    EXPECT_EQ(pointer(), "-");
}

// The menu scene without a car: keys and controller buttons move the focus, press, and go back.
class MenuWithoutPointer : public MenuTestWorld {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
        window = openHiddenWindow();
        ASSERT_TRUE(window);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window->buttonPosition = [] { return std::optional<Vector2>(); };  // no car
    }
    void step(std::initializer_list<SDL_Event> events = {}) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        window->pumpEvents(world);
        driver.runFrame();
    }
    static SDL_Event key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    }
    std::string focused() {
        engine::Behaviour* f = world.service<engine::ui::Navigation>().focus();
        return f ? f->gameObject().name() : "";
    }
    // The move from the focused widget toward the named one: along the longer way between them.
    NavigationCommand toward(const char* name) {
        auto at = world.service<engine::ui::Navigation>().focusRect();
        engine::GameObject* go = world.find(name);
        auto* rect = go ? go->getComponent<engine::RectTransform>() : nullptr;
        if (!at || !rect) return NavigationCommand::Down;
        const Vector2 d = rect->screenRect().center() - at->center();
        if (std::fabs(d.x) > std::fabs(d.y)) return d.x > 0 ? NavigationCommand::Right : NavigationCommand::Left;
        return d.y > 0 ? NavigationCommand::Up : NavigationCommand::Down;
    }
    bool panelOpen(const char* name) {
        engine::GameObject* go = world.find(name);
        return go && go->activeInHierarchy();
    }
    std::unique_ptr<engine::sdl::SdlWindow> window;
};

TEST_F(MenuWithoutPointer, ArrowsAndEnterOrDpadAndAPressAButtonBackspaceOrBCloseThePanel) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    struct Device {
        const char* name;
        std::function<void(NavigationCommand)> send;
    };
    auto keys = [this](NavigationCommand c) {
        const SDL_Keycode k = c == NavigationCommand::Up     ? SDLK_UP
                              : c == NavigationCommand::Down ? SDLK_DOWN
                              : c == NavigationCommand::Left ? SDLK_LEFT
                              : c == NavigationCommand::Right ? SDLK_RIGHT
                              : c == NavigationCommand::Next  ? SDLK_TAB
                              : c == NavigationCommand::Press ? SDLK_RETURN
                                                              : SDLK_BACKSPACE;
        step({key(k)});
    };
    auto controller = [this, &pad](NavigationCommand c) {
        const SDL_GameControllerButton b = c == NavigationCommand::Up      ? SDL_CONTROLLER_BUTTON_DPAD_UP
                                           : c == NavigationCommand::Down  ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
                                           : c == NavigationCommand::Left  ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                           : c == NavigationCommand::Right ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                           : c == NavigationCommand::Press ? SDL_CONTROLLER_BUTTON_A
                                                                           : SDL_CONTROLLER_BUTTON_B;
        pad.set(b, true);
        step();
        pad.set(b, false);
        step();
    };
    for (const Device& d : {Device{"keyboard", keys}, Device{"controller", controller}}) {
        SCOPED_TRACE(d.name);
        // Each device's pass on a day of its own: a reward put off stays off for that day.
        DailyRewardPutOff::of(world).day.reset();
        openMenu();
        step();
        EXPECT_EQ(focused(), "");
        // The day's reward is offered over the menu: back puts it off.
        ASSERT_TRUE(panelOpen("DailyRewardPanel"));
        d.send(NavigationCommand::Back);
        step();
        EXPECT_FALSE(panelOpen("DailyRewardPanel")) << "back did not put the reward off";
        // The first move takes the focus; moves go between the buttons on screen.
        d.send(NavigationCommand::Down);
        const std::string first = focused();
        ASSERT_NE(first, "");
        std::vector<std::string> visited{first};
        for (NavigationCommand c : {NavigationCommand::Left, NavigationCommand::Right, NavigationCommand::Up,
                                    NavigationCommand::Down, NavigationCommand::Right}) {
            d.send(c);
            visited.push_back(focused());
        }
        std::sort(visited.begin(), visited.end());
        EXPECT_GE(std::unique(visited.begin(), visited.end()) - visited.begin(), 3) << "the focus hardly moved";

        // Onto the settings button, each move toward it: pressing it opens its panel, whose close
        // button "back" presses.
        for (int i = 0; i < 12 && focused() != "SettingsButton"; ++i) d.send(toward("SettingsButton"));
        ASSERT_EQ(focused(), "SettingsButton");
        // The window draws the focus: a frame in the focus colour just outside the button.
        {
            const std::string shot = data.file(std::string("focus-") + d.name + ".png");
            std::string why;
            ASSERT_TRUE(window->savePng(*world.drawList(), shot, why)) << why;
            SDL_Surface* img = IMG_Load(shot.c_str());
            ASSERT_NE(img, nullptr);
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
            const engine::Rect r = *world.service<engine::ui::Navigation>().focusRect();
            auto at = [&](float x, float yUp) {
                const int px = static_cast<int>(x), py = rgba->h - 1 - static_cast<int>(yUp);
                const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + py * rgba->pitch + px * 4;
                return std::vector<int>{p[0], p[1], p[2]};
            };
            const std::vector<int> focusColour{255, 210, 63};
            EXPECT_EQ(at(r.center().x, r.yMax() + 1.5f), focusColour) << "above the button";
            EXPECT_EQ(at(r.xMin() - 1.5f, r.center().y), focusColour) << "left of the button";
            EXPECT_NE(at(r.center().x, r.yMax() + 12), focusColour) << "the frame is no thin line";
            SDL_FreeSurface(rgba);
            SDL_FreeSurface(img);
            if (std::getenv("BEATSLING_KEEP_SHOT")) std::filesystem::copy_file(shot, "/tmp/focus.png", std::filesystem::copy_options::overwrite_existing);
        }
        d.send(NavigationCommand::Press);
        step();
        EXPECT_TRUE(panelOpen("SettingsPanel")) << "the settings button was not pressed";
        d.send(NavigationCommand::Back);
        step();
        EXPECT_FALSE(panelOpen("SettingsPanel")) << "back did not close the panel";
    }
}

TEST_F(MenuWithoutPointer, MovingDownTheLevelListScrollsTheFocusIntoSight) {
    for (int level = 1; level <= 12; ++level) data.store().setInt(ProgressKeys::levelUnlock(level), 1);
    openMenu(12);
    step({key(SDLK_BACKSPACE)});  // the day's reward, put off
    step();
    ASSERT_FALSE(panelOpen("DailyRewardPanel"));
    step({key(SDLK_DOWN)});
    step({key(SDLK_RIGHT)});  // from a card's practice button to its play button, the column walked here
    engine::ui::Button* first = levelButton(1).buttonPlay.get();
    engine::ui::Button* last = levelButton(12).buttonPlay.get();
    ASSERT_TRUE(first && last);
    auto& navigation = world.service<engine::ui::Navigation>();
    for (int i = 0; i < 12 && navigation.focus() != first; ++i) step({key(SDLK_UP)});
    ASSERT_EQ(navigation.focus(), first) << "up the list did not reach level 1, at " << focused();
    const std::vector<engine::Behaviour*> inSight = engine::ui::Navigation::reachable(world);
    EXPECT_EQ(std::find(inSight.begin(), inSight.end(), static_cast<engine::Behaviour*>(last)), inSight.end())
        << "level 12 is in sight from the start: nothing to scroll";
    for (int i = 0; i < 11; ++i) step({key(SDLK_DOWN)});
    // Still a press away: in sight, nothing over it.
    EXPECT_EQ(navigation.focus(), last) << "down the list ended at " << focused() << " of "
                                        << (navigation.focus() ? navigation.focus()->transform().parent()->gameObject().name() : "");
    step({key(SDLK_RETURN)});
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 1);
    EXPECT_EQ(RunChoice::of(world).currentLevel, 12);
}

// Level 1 won through the window's events: the autopilot decides as it would play, and the test
// presses a key or a controller button for it, never the game's pointer directly.
class PlayedThroughTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
        engine::log::setStderrEnabled(false);
        engine::LogCapture noWorldYet;  // the window tells the screen its size before a run's world
        window = openHiddenWindow();
        ASSERT_TRUE(window);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { engine::log::setStderrEnabled(true); }

    RunResult play(const std::function<void(bool down)>& device) {
        struct Coach {
            Autopilot pilot;
            engine::PointerScript hand;
            engine::Input scratch;  // takes the hand's moves; the game never reads it
            bool held = false;
        } coach;
        LevelRunOptions run;
        run.startup = false;
        run.level = 1;
        run.autoplay = true;
        run.maxFrames = 60 * 150;
        // Without a device the autopilot's hand is the pointer, as in a headless run.
        if (device) run.pilotOverride = [&](engine::World& world, engine::PointerScript&) {
            coach.pilot.beforeFrame(world, coach.hand);
            coach.hand.feed(coach.scratch, engine::Time::frameCount());
            if (coach.hand.held() != coach.held) {
                coach.held = coach.hand.held();
                device(coach.held);
            }
            return true;
        };
        // Where the autopilot would have put its finger.
        window->buttonPosition = [&] { return std::optional<Vector2>(coach.hand.lastPosition()); };
        // Headless frames with the window's events as the input.
        struct WindowEvents : engine::InputPump {
            explicit WindowEvents(engine::sdl::SdlWindow& w) : window(w) {}
            void pump(engine::World& world) override { window.pumpEvents(world); }
            engine::sdl::SdlWindow& window;
        };
        std::unique_ptr<engine::Platform> platform = app::headlessPlatform();
        platform->input = std::make_unique<WindowEvents>(*window);
        RunResult s = runLevel(run, *platform);
        window->buttonPosition = nullptr;
        return s;
    }

    TestDataFolder data;
    std::unique_ptr<engine::sdl::SdlWindow> window;
};

TEST_F(PlayedThroughTheWindow, KeysAndControllerWinLevelOne) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    struct Case {
        const char* name;
        std::function<void(bool)> device;
    };
    const Case cases[] = {
        {"a letter key",
         [](bool down) {
             SDL_Event e{};
             e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
             e.key.keysym.sym = SDLK_k;
             SDL_PushEvent(&e);
         }},
        {"the space bar",
         [](bool down) {
             SDL_Event e{};
             e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
             e.key.keysym.sym = SDLK_SPACE;
             SDL_PushEvent(&e);
         }},
        {"the controller's right shoulder button", [&](bool down) { pad.set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, down); }},
        {"the controller's A button", [&](bool down) { pad.set(SDL_CONTROLLER_BUTTON_A, down); }},
    };
    const RunResult byHand = play(nullptr);
    ASSERT_EQ(byHand.outcome, RunOutcome::Won);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult s = play(c.device);
        EXPECT_EQ(s.outcome, RunOutcome::Won);
        EXPECT_EQ(s.stars, 3);
        // The same presses on the same frames as the autopilot's own hand: the same run.
        EXPECT_EQ(s.coins, byHand.coins);
        EXPECT_EQ(s.coinErrorsMs, byHand.coinErrorsMs);
    }
}

// The result panel over the road, worked from the controller: A (which over the road would have
// been the car's press) takes the focus, A again presses the focused button, B is home.
TEST_F(PlayedThroughTheWindow, ResultPanelWorksWithTheController) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    LevelRunOptions run;
    run.startup = false;
    run.level = 1;
    run.autoplay = false;
    run.untilStopped = true;
    run.maxFrames = 60 * 60;
    std::string focusSeen = "(never looked)";
    int panelFrames = 0;
    std::string pressed;
    // Keys and buttons press where the car is, as in the game's window.
    Vector2 carAt{270, 480};
    window->buttonPosition = [&] { return std::optional<Vector2>(carAt); };
    int frame = 0;
    run.afterFrame = [&](engine::World& world) {
        auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
        if (engine::Camera* camera = engine::Camera::main(); camera && !cars.empty())
            carAt = camera->worldToScreenPoint(cars.front()->transform().position()).xy();
        // One tap of a key starts the car; nobody holds at the bend.
        if (++frame == 120 || frame == 123) {
            SDL_Event e{};
            e.type = frame == 120 ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = SDLK_k;
            SDL_PushEvent(&e);
        }
        GameManager* gm = GameManager::of(world);
        LosePanel* panel = gm ? gm->losePanel.get() : nullptr;
        if (!panel || !panel->gameObject().activeInHierarchy()) return panelFrames == 0;
        ++panelFrames;
        // The panel slides in; once it stands, A, A.
        const int beat = panelFrames - 90;
        if (beat == 0 || beat == 10) pad.set(SDL_CONTROLLER_BUTTON_A, true);
        if (beat == 2 || beat == 12) pad.set(SDL_CONTROLLER_BUTTON_A, false);
        if (beat == 5) {
            engine::Behaviour* f = world.service<engine::ui::Navigation>().focus();
            focusSeen = f ? f->gameObject().name() : "";
            if (auto* b = f ? f->gameObject().getComponent<engine::ui::Button>() : nullptr)
                b->onClick += [&pressed, name = focusSeen] { pressed = name; };
        }
        return beat < 30;
    };
    struct WindowEvents : engine::InputPump {
        explicit WindowEvents(engine::sdl::SdlWindow& w) : window(w) {}
        void pump(engine::World& world) override { window.pumpEvents(world); }
        engine::sdl::SdlWindow& window;
    };
    std::unique_ptr<engine::Platform> platform = app::headlessPlatform();
    platform->input = std::make_unique<WindowEvents>(*window);
    runLevel(run, *platform);
    window->buttonPosition = nullptr;
    ASSERT_GT(panelFrames, 0) << "the run never showed its result panel";
    EXPECT_NE(focusSeen, "") << "A over the result panel did not take the focus";
    EXPECT_EQ(pressed, focusSeen) << "the second A did not press the focused button";
}

}  // namespace
