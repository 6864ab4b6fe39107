// A window of another shape than 9:16 shows the game in its largest 9:16 area with black bars:
// nothing of the world (a road that reaches past the top of the screen) is drawn into the bars.
// Needs a display (scripts/test runs the suite under xvfb-run); the window stays hidden.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TestDataFolder.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/sdl/HiddenWindow.h"

namespace {

TEST(Letterbox, TheWorldStaysOutOfTheBarsOfATallOrWideWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
    TestDataFolder data;
    auto window = openHiddenWindow();
    ASSERT_TRUE(window);
    engine::World world;
    world.setScreenSize({540, 960});
    auto& cameraGo = world.createObject("Main Camera");
    cameraGo.transform().setPosition({0, 0, -10});
    cameraGo.addComponent<engine::Camera>().orthographicSize = 5;
    // A white picture far larger than the view, as a long road is.
    auto& road = world.createObject("Road").addComponent<engine::SpriteRenderer>();
    road.sprite = engine::Sprite("sprites/bar_fill");
    road.drawMode = engine::SpriteDrawMode::Sized;
    road.size = engine::Vector2{200, 200};
    road.color = engine::Color::white();
    world.step(1.0f / 60);
    const auto list = world.drawList();
    ASSERT_TRUE(list);

    struct Case {
        const char* window;
        int w, h;
        SDL_Rect area;   // the 9:16 game area on it
        SDL_Point bar;   // a pixel in a bar
    };
    for (const Case& c : {Case{"tall", 540, 1200, {0, 120, 540, 960}, {270, 40}},
                          Case{"wide", 800, 960, {130, 0, 540, 960}, {40, 480}}}) {
        SCOPED_TRACE(c.window);
        SDL_Renderer* r = window->renderer();
        SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, c.w, c.h);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        window->painter().paint(*list, c.area);
        std::vector<Uint32> pixels(static_cast<size_t>(c.w * c.h));
        ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), c.w * 4), 0) << SDL_GetError();
        SDL_SetRenderTarget(r, nullptr);
        SDL_DestroyTexture(target);
        auto rgb = [&](SDL_Point p) {
            const auto* px = reinterpret_cast<const Uint8*>(&pixels[static_cast<size_t>(p.y * c.w + p.x)]);
            return px[0] + px[1] + px[2];
        };
        EXPECT_GT(rgb({c.area.x + c.area.w / 2, c.area.y + c.area.h / 2}), 100) << "the road is drawn in the game area";
        EXPECT_EQ(rgb(c.bar), 0) << "the road was drawn into the bar";
    }
}

}  // namespace
