/*
 * Builds the pieces of the road as templates: functions that return a recipe, which names an empty
 * object and hangs pictures and colliders on it when a copy is made. Walls are edges and chains,
 * while pickups and the finish line get trigger boxes. Road pieces are centred on their origin and
 * authored in one fixed orientation, so whoever places a copy has to turn it to the road.
 * roadTemplateSet bundles the pieces for the track builder; the tutorial marks and the opening
 * road are fetched separately.
 */
#include "scenes/RoadTemplates.h"

#include "scenes/CollisionLayers.h"

#include <cmath>

#include "engine/BoxCollider2D.h"
#include "engine/ChainCollider2D.h"
#include "engine/CircleCollider2D.h"
#include "engine/EdgeCollider2D.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "track/CheckPoint.h"
#include "track/Coin.h"
#include "track/Curve.h"
#include "track/DriftPoint.h"
#include "track/FinishLine.h"
#include "track/Way.h"

using engine::GameObject;
using engine::Vector2;

namespace scenes {

namespace {

// A bend at rotation 0 joins the middle of its square's bottom edge to the middle of its left
// edge, turning about the square's bottom-left corner.
const Vector2 kPivot{-kPivotRadius, -kPivotRadius};

// Samples a quarter circle about kPivot, from the square's bottom edge (angle 0) to its left edge
// (90 degrees). With radius 1.204 and the pivot at -2.704 it runs from (-1.5, -2.704) to (-2.704,
// -1.5), so the wall's ends meet the walls of the neighbouring straights.
std::vector<Vector2> quarterArc(float radius) {
    std::vector<Vector2> points;
    points.reserve(kArcSegments + 1);
    // Both ends count: 16 segments need 17 points, and without the last one the wall would stop
    // short of the next piece.
    for (int i = 0; i <= kArcSegments; ++i) {
        // The cast keeps the fraction: in whole numbers i / 16 would be 0 until the last point.
        float a = (static_cast<float>(i) / kArcSegments) * (engine::kPi / 2);
        points.push_back(kPivot + Vector2{std::cos(a), std::sin(a)} * radius);
    }
    return points;
}

void addEdge(GameObject& go, Vector2 a, Vector2 b) { go.addComponent<engine::EdgeCollider2D>().setPoints({a, b}); }

// Pictures by name (assets/sprites/<name>.svg) at their size on the road; higher orders are drawn
// over lower ones: road 0, markings 1, flags 2, coins and stars 3, tutorial marks 4.
void addPicture(GameObject& go, const char* name, Vector2 size, int order) {
    auto& picture = go.addComponent<engine::SpriteRenderer>();
    picture.sprite = engine::Sprite(name, size);
    picture.size = size;
    picture.sortingOrder = order;
}

// The category bits set here are the ones roadTemplateSet hands to the builder, so the two must
// change together.
engine::BoxCollider2D& addTrigger(GameObject& go, Vector2 size) {
    auto& box = go.addComponent<engine::BoxCollider2D>();
    box.setTrigger(true);
    box.setSize(size);
    box.setCategoryBits(kLayerRoadTrigger);
    return box;
}

}  // namespace

engine::Template straightTemplate() {
    return [](GameObject& go) {
        go.setName("Straight");
        go.setTag("wall");
        go.addComponent<Way>().musicCoinMark = kStraightMusicCoinMark;
        addPicture(go, "road_straight", {kRoadWidth, kStraightLength}, 0);
        const float h = kStraightLength / 2;
        addEdge(go, {-kRoadHalfWidth, -h}, {-kRoadHalfWidth, h});
        addEdge(go, {kRoadHalfWidth, -h}, {kRoadHalfWidth, h});
    };
}

engine::Template curveTemplate() {
    return [](GameObject& go) {
        go.setName("Curve");
        go.setTag("curvewall");
        auto& curve = go.addComponent<Curve>();
        addPicture(go, "road_curve", {kCurveSide, kCurveSide}, 0);
        // The pivot is a child, so it moves and turns with the piece. Code that places a copy can
        // read its world position afterwards and put the anchor there, as RoadLayer::bend does in
        // the tutorial scene.
        GameObject& pivot = go.world().createObject("driftPos", &go.transform());
        pivot.transform().setLocalPosition(engine::Vector3(kPivot, 0));
        curve.driftPos = &pivot.transform();
        go.addComponent<engine::ChainCollider2D>().setPoints(quarterArc(kPivotRadius - kRoadHalfWidth));
        go.addComponent<engine::ChainCollider2D>().setPoints(quarterArc(kPivotRadius + kRoadHalfWidth));
    };
}

engine::Template driftTemplate() {
    return [](GameObject& go) {
        go.setName("DriftPoint");
        // The travel directions and the sense of the turn depend on the bend, so they are left to
        // whoever places the copy.
        go.addComponent<DriftPoint>().type = DriftType::normal;
        addPicture(go, "drift_point", {0.6f, 0.6f}, 1);
        // No body of its own: the spring ties the car to where it stands, and its reach shares the
        // ground's body (a body per bend would be walked at every physics step).
        auto& reach = go.addComponent<engine::CircleCollider2D>();
        reach.setRadius(kAnchorRadius);
        reach.setTrigger(true);
    };
}

engine::Template coinTemplate() {
    return [](GameObject& go) {
        go.setName("Coin");
        go.setTag("coin");
        go.addComponent<Coin>();
        addPicture(go, "coin", {0.8f, 0.8f}, 3);
        // The bar lies along the template's x axis, so a coin on a sideways road has to be turned
        // a quarter to keep it across the lane.
        addTrigger(go, {kRoadWidth, kCoinBarThickness});
    };
}

engine::Template finishLineTemplate() {
    return [](GameObject& go) {
        go.setName("FinishLine");
        go.addComponent<FinishLine>();
        addPicture(go, "finish_line", {kRoadWidth, kStraightLength}, 0);
        addTrigger(go, {kRoadWidth, kStraightLength});
    };
}

engine::Template arrowTemplate() {
    return [](GameObject& go) {
        go.setName("Arrow");
        addPicture(go, "arrow", {1.2f, 1.2f}, 1);
    };
}

engine::Template starTemplate() {
    return [](GameObject& go) {
        go.setName("Star");
        // No script is attached here, unlike the coin and the flag, so the tag is what marks a
        // star.
        go.setTag("star");
        addPicture(go, "star", {1.2f, 1.2f}, 3);
        addTrigger(go, {kPickupSize, kPickupSize});
    };
}

engine::Template flagTemplate() {
    return [](GameObject& go) {
        go.setName("Flag");
        go.setTag("checkPoint");
        go.addComponent<CheckPoint>();
        addPicture(go, "flag", {1.0f, 1.4f}, 2);
        addTrigger(go, {kPickupSize, kPickupSize});
    };
}

engine::Template holdMarkTemplate() {
    return [](GameObject& go) {
        go.setName("HoldMark");
        addPicture(go, "tutorial_hold", {2.4f, 1.2f}, 4);
    };
}

engine::Template releaseMarkTemplate() {
    return [](GameObject& go) {
        go.setName("ReleaseMark");
        addPicture(go, "tutorial_release", {2.4f, 1.2f}, 4);
    };
}

engine::Template openingRoadTemplate() {
    return [](GameObject& go) {
        go.setName("OpeningRoad");
        go.setTag("wall");
        // Centred on its origin like a straight, from one unit behind the car to the first piece.
        const float h = kOpeningRoadLength / 2;
        // Half of 13.083 is 6.5415. Placed at kOpeningRoadCentre, y = -0.6885, the walls run from
        // -7.23, behind the car at -6.23, up to 5.853.
        addEdge(go, {-kRoadHalfWidth, -h}, {-kRoadHalfWidth, h});
        addEdge(go, {kRoadHalfWidth, -h}, {kRoadHalfWidth, h});
        addPicture(go, "road_straight", {kRoadWidth, kOpeningRoadLength}, 0);
        // addPicture has to come first: this fetches the renderer it added and uses it without a
        // check.
        go.getComponent<engine::SpriteRenderer>()->drawMode = engine::SpriteDrawMode::Tiled;
    };
}

RoadTemplateSet roadTemplateSet(int speedUpWaysNumber) {
    RoadTemplateSet set;
    set.straight = straightTemplate();
    set.curve = curveTemplate();
    set.drift = driftTemplate();
    set.coin = coinTemplate();
    set.finishLine = finishLineTemplate();
    set.arrow = arrowTemplate();
    set.star = starTemplate();
    set.flag = flagTemplate();
    set.speedUpWaysNumber = speedUpWaysNumber;
    // The width and the trigger bits travel with the templates, so code using the set works with
    // the same numbers as the colliders above.
    set.straightWidth = kRoadWidth;
    set.triggerCategoryBits = kLayerRoadTrigger;
    return set;
}

}  // namespace scenes
