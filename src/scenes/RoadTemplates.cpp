#include "scenes/RoadTemplates.h"

#include <cmath>

#include "engine/BoxCollider2D.h"
#include "engine/ChainCollider2D.h"
#include "engine/CircleCollider2D.h"
#include "engine/EdgeCollider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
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

std::vector<Vector2> quarterArc(float radius) {
    std::vector<Vector2> points;
    points.reserve(kArcSegments + 1);
    for (int i = 0; i <= kArcSegments; ++i) {
        float a = (static_cast<float>(i) / kArcSegments) * (engine::kPi / 2);
        points.push_back(kPivot + Vector2{std::cos(a), std::sin(a)} * radius);
    }
    return points;
}

void addEdge(GameObject& go, Vector2 a, Vector2 b) { go.addComponent<engine::EdgeCollider2D>().setPoints({a, b}); }

engine::BoxCollider2D& addTrigger(GameObject& go, Vector2 size) {
    auto& box = go.addComponent<engine::BoxCollider2D>();
    box.setTrigger(true);
    box.setSize(size);
    return box;
}

}  // namespace

engine::Template straightTemplate() {
    return [](GameObject& go) {
        go.setName("Straight");
        go.setTag("wall");
        go.addComponent<Way>().musicCoinMark = kStraightMusicCoinMark;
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
        go.addComponent<DriftPoint>().type = DriftType::normal;
        // The spring ties the car to this body; it never moves.
        go.addComponent<engine::Rigidbody2D>().setBodyType(engine::BodyType2D::Static);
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
        addTrigger(go, {kRoadWidth, kCoinBarThickness});
    };
}

engine::Template finishLineTemplate() {
    return [](GameObject& go) {
        go.setName("FinishLine");
        go.addComponent<FinishLine>();
        addTrigger(go, {kRoadWidth, kStraightLength});
    };
}

engine::Template arrowTemplate() {
    return [](GameObject& go) { go.setName("Arrow"); };
}

engine::Template starTemplate() {
    return [](GameObject& go) {
        go.setName("Star");
        go.setTag("star");
        addTrigger(go, {kPickupSize, kPickupSize});
    };
}

engine::Template flagTemplate() {
    return [](GameObject& go) {
        go.setName("Flag");
        go.setTag("checkPoint");
        go.addComponent<CheckPoint>();
        addTrigger(go, {kPickupSize, kPickupSize});
    };
}

engine::Template holdMarkTemplate() {
    return [](GameObject& go) { go.setName("HoldMark"); };
}

engine::Template releaseMarkTemplate() {
    return [](GameObject& go) { go.setName("ReleaseMark"); };
}

engine::Template openingRoadTemplate() {
    return [](GameObject& go) {
        go.setName("OpeningRoad");
        go.setTag("wall");
        const float back = kCarStart.y - 1, front = kRoadStart.y;
        addEdge(go, {-kRoadHalfWidth, back}, {-kRoadHalfWidth, front});
        addEdge(go, {kRoadHalfWidth, back}, {kRoadHalfWidth, front});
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
    set.straightWidth = kRoadWidth;
    return set;
}

}  // namespace scenes
