/*
 * Assembles the tutorial: the camera and the car, a short fixed road with two bends and a finish
 * line, and the screen controls. The road comes from the same templates as the level's, but is
 * laid here piece by piece with a cursor that remembers where the last piece ended and which way
 * it led. TutorialManager is given the car, the camera follower and the widgets it works with, and
 * the buttons are bound to its methods. The texts and panels not needed at the start are left
 * inactive.
 */
#include "scenes/TutorialScene.h"

#include "car/CameraFollow.h"
#include "car/PlayerMovement.h"
#include "common/TagsAndKeys.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "frontend/TapToStartAnimation.h"
#include "scenes/AppObjects.h"
#include "scenes/CarObject.h"
#include "scenes/HudLayout.h"
#include "scenes/LevelRoad.h"
#include "scenes/MainScene.h"
#include "scenes/RoadTemplates.h"
#include "scenes/UiParts.h"
#include "track/Curve.h"
#include "track/DriftPoint.h"
#include "track/RoadGrid.h"
#include "track/WayGeometry.h"
#include "tutorial/TutorialManager.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
namespace ui = engine::ui;

namespace scenes {

using namespace tutorial_values;
using namespace ui_parts;

namespace {

// Lays road pieces end to end from a point along a direction, as the track builder would.
struct RoadLayer {
    engine::World& world;
    engine::Transform& root;
    // The open end of the road: the middle of the last piece's far edge. Each method starts from
    // it and moves it on, so the order of calls is the shape of the road.
    Vector2 at;
    Vector2 direction;

    void straight() {
        const Vector2 centre = at + direction * (road_grid::kStraightLength / 2);
        GameObject& piece = world.instantiate(straightTemplate(), &root);
        piece.transform().setPosition(Vector3(centre, 0));
        // The template stands upright. A straight looks the same from both ends, so one quarter
        // turn serves for travel to the left and to the right.
        if (way::isHorizontal(direction)) piece.transform().setLocalRotation(90);
        at = centre + direction * (road_grid::kStraightLength / 2);
    }
    // The turn is relative to the travel. Going up from (0, y) and turning right, the bend's
    // centre is (0, y + 2.704) and its exit (2.704, y + 2.704), halfway along the square's right
    // edge.
    void bend(Vector2 turn) {
        const Vector2 centre = at + direction * road_grid::kHalfCurve;
        GameObject& piece = world.instantiate(curveTemplate(), &root);
        piece.transform().setPosition(Vector3(centre, 0));
        const way::CurveTurn next = way::curveTurn(turn, direction);
        piece.transform().setLocalRotation(next.rotation);
        GameObject& anchor = world.instantiate(driftTemplate(), &piece.transform());
        auto* curve = piece.getComponent<Curve>();
        // Read after the piece has been placed and turned, since the pivot moves with it; earlier
        // it would give the wrong corner. Without a pivot the anchor falls back to the bend's
        // centre.
        anchor.transform().setPosition(curve && curve->driftPos ? curve->driftPos->position() : Vector3(centre, 0));
        if (auto* point = anchor.getComponent<DriftPoint>()) {
            point->directionCome = direction;
            point->direction = next.direction;
            point->clockwise = turn == way::kRight;
        }
        // Changed only now, because the centre, the turn and directionCome above all need the
        // direction of entry, while the exit below needs the new one.
        direction = next.direction;
        at = centre + direction * road_grid::kHalfCurve;
    }
    void finish() {
        const Vector2 centre = at + direction * (road_grid::kStraightLength / 2);
        GameObject& line = world.instantiate(finishLineTemplate(), &root);
        line.transform().setPosition(Vector3(centre, 0));
        line.transform().setLocalRotation(way::finishRotation(direction));
        at = centre + direction * (road_grid::kStraightLength / 2);
    }
};

GameObject& buildRoad(engine::World& world) {
    GameObject& root = world.createObject("Level");
    root.setTag(TagsAndKeys::LEVEL);
    // Starts at kRoadStart, where the opening road ends, so the two join without a gap. The values
    // fill the fields in the order they are declared.
    RoadLayer road{world, root.transform(), kRoadStart, way::kUp};
    for (int i = 0; i < kStraightsBefore; ++i) road.straight();
    road.bend(way::kRight);  // exits to the right
    for (int i = 0; i < kStraightsBetween; ++i) road.straight();
    road.bend(way::kLeft);  // exits up
    for (int i = 0; i < kStraightsAfter; ++i) road.straight();
    road.finish();
    return root;
}

}  // namespace

void buildTutorialScene(engine::World& world) {
    // The step is set through a static call and so belongs to the whole engine, not to this world.
    engine::Time::setFixedDeltaTime(main_values::levelStep(world.settings()));
    addAppObjects(world);

    engine::Camera& camera = mainCamera(world, main_values::kCameraBackground);
    camera.transform().setPosition(main_values::kCameraStart);
    camera.orthographicSize = main_values::kCameraHalfHeight;
    // The follower and the car need each other: addCar takes the follower, so that is made first
    // and learns of the car afterwards.
    auto& follow = camera.gameObject().addComponent<CameraFollow>();
    PlayerMovement& car = addCar(world, kCarStart, &follow);
    follow.car = &car.transform();
    addOpeningRoad(world);
    // The car gets the root that holds the laid pieces; the opening road is added separately and
    // is not under it.
    car.waysContain = &buildRoad(world).transform();

    engine::Canvas& canvas = canvasRoot(world, "Canvas");
    engine::Transform& ui = canvas.transform();
    GameObject& managerGo = world.createObject("TutorialManager");
    auto& tutorial = managerGo.addComponent<TutorialManager>();
    tutorial.carMove = &car;
    tutorial.cameraFollow = &follow;

    GameObject& text = rectObject(world, "TutorialText", ui, kCentre, {0, 420}, {1000, 160});
    tutorial.tutorialText = &label(text, "", 96);
    text.setActive(false);

    // Clear of the car, on a dark pill over the pale road.
    GameObject& prompt = rectObject(world, "TapToStart", ui, kCentre, {0, -400}, {700, 120});
    picture(prompt, "", hud_values::kPromptBacking);
    auto& promptText = label(prompt, kTapToStart, 76);
    prompt.addComponent<TapToStartAnimation>()._text = &promptText;
    tutorial.tapToStartObj = &prompt;

    // Between the bends the cover takes every press, so none reaches the car.
    GameObject& block = fullScreen(world, "ScreenBlock", ui);
    block.addComponent<ui::Image>().color = engine::Color::clear();
    block.setActive(false);
    tutorial.screenBlock = &block;

    // Made after the cover, like the win panel, so that it stands above it and can still be
    // pressed between the bends.
    ui::Button& leave = button(world, "HomeControl", ui, kTopLeft, {110, -110}, {130, 130}, "sprites/button_home");
    bind(leave, tutorial, &TutorialManager::LoadHomeScene);
    clickSound(leave);

    GameObject& win = fullScreen(world, "WinPanel", ui);
    win.addComponent<ui::Image>().color = {0, 0, 0, 0.7f};
    label(rectObject(world, "Text", win.transform(), kCentre, {0, 300}, {900, 160}), kWinText, 110);
    ui::Button& home = captionButton(world, "HomeButton", win.transform(), kCentre, {0, -40}, {480, 140},
                                     "sprites/button_wide", "MENU", 64);
    // The same method as the home control's, so leaving halfway and leaving after the win take one
    // path.
    bind(home, tutorial, &TutorialManager::LoadHomeScene);
    ui::Button& again = captionButton(world, "AgainButton", win.transform(), kCentre, {0, -220}, {480, 140},
                                      "sprites/button_wide", "AGAIN", 64);
    bind(again, tutorial, &TutorialManager::LoadTutorialScene);
    clickSound(home);
    clickSound(again);
    // Hidden once its buttons are wired; the manager gets the pointer with which to show it.
    win.setActive(false);
    tutorial.winPanel = &win;
}

}  // namespace scenes
