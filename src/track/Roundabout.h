// A roundabout (authored in templates): its four arms, whose box colliders the car closes behind
// itself, and the pictures of its road.
#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "track/DriftPoint.h"

class Roundabout : public engine::Component {
public:
    engine::Ref<engine::GameObject> allWays;  // parent of the road pictures
    engine::Ref<engine::GameObject> leftWay, upWay, rightWay, downWay;
    // Authored; not read.
    engine::Ref<DriftPoint> driftPoint;
    engine::Ref<engine::Transform> coinPlaces;
    engine::Ref<engine::GameObject> leftArrow, upArrow, downArrow, rightArrow;

    // Every direct child of allWays that has a picture is drawn at `layer`.
    void SetAllWaysLayer(int layer);
};
