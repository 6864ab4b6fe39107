/*
 * Builds the loading screen from objects placed in centre coordinates on one canvas. The title
 * group, which holds the canvas scaling component, carries the glow, logo and name, while the dots
 * hang directly from the canvas and are handed to the controller in left-to-right order.
 */
#include "scenes/LoadingScreen.h"

#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "frontend/HighlightAnimation.h"
#include "frontend/LoadingScene.h"
#include "frontend/TitleCanvasScale.h"
#include "scenes/AppObjects.h"
#include "scenes/UiParts.h"

using engine::GameObject;

namespace scenes {

using namespace loading_values;
using namespace ui_parts;

void buildLoadingScene(engine::World& world) {
    addAppObjects(world);

    mainCamera(world, kBackground);

    engine::Canvas& canvas = canvasRoot(world, "Canvas");
    GameObject& title = rectObject(world, "Title", canvas.transform(), kCentre, {0, 0}, kReference);
    title.addComponent<TitleCanvasScale>()._canvas = &canvas;

    GameObject& glow = rectObject(world, "Glow", title.transform(), kCentre, {0, 200}, {900, 500});
    // Starts fully transparent; HighlightAnimation holds the image, and the glow is made before
    // the logo to lie behind it.
    auto& glowImage = picture(glow, "sprites/title_glow", engine::Color::clear());
    glow.addComponent<HighlightAnimation>()._image = &glowImage;
    picture(rectObject(world, "Logo", title.transform(), kCentre, {0, 200}, {800, 400}), "sprites/title");
    label(rectObject(world, "Name", title.transform(), kCentre, {0, -40}, {900, 140}), "BEATSLING", 110);

    GameObject& controller = world.createObject("LoadingScene");
    auto& loading = controller.addComponent<LoadingScene>();
    for (int i = 0; i < kDots; ++i) {
        // Centres the row on x = 0: with three dots 90 apart the offsets are (0 - 1) * 90 = -90,
        // then 0 and 90.
        const float x = (static_cast<float>(i) - (kDots - 1) / 2.0f) * kDotPitch;
        GameObject& dot = rectObject(world, "Dot" + std::to_string(i), canvas.transform(), kCentre, {x, kDotsY},
                                     {kDotSize, kDotSize});
        picture(dot, "sprites/dot");
        loading.dots.emplace_back(&dot);
    }
}

}  // namespace scenes
