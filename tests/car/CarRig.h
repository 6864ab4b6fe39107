// A road laid by the builder and the level scene's car on it, in a world of their own, driven
// frame by frame. The road starts at (0, 5.853) travelling up.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car/PlayerMovement.h"
#include "car/RunPace.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/SpringJoint2D.h"
#include "engine/headless/HeadlessDriver.h"
#include "scenes/CarObject.h"
#include "scenes/RoadTemplates.h"
#include "track/DriftPoint.h"
#include "track/RoadFixture.h"

namespace car_test {

struct CarRig {
    // `checkPoint`: the flags touched before this run (a revive starts at the last of them).
    explicit CarRig(const std::string& layout, std::vector<MusicTimeLine> beats = {road_test::beat(1000)},
                    int checkPoint = 0)
        : road(layout, std::move(beats), 1, 3, false), driver(road.world) {
        RunPace::of(road.world).checkPoint = checkPoint;
        car = &scenes::addCar(road.world, scenes::kCarStart);
        driver.runFrame();  // the scene's first frame: the road is laid and handed to the car
    }
    engine::World& world() { return road.world; }
    // The run speed of the rig's world.
    float& speed() { return RunPace::of(road.world).speed; }
    engine::Rigidbody2D& body() { return *car->body(); }
    engine::Transform& carTransform() { return car->transform(); }
    // The n-th drift anchor of the road, in road order.
    DriftPoint& anchor(int n = 0) {
        auto all = road.root()->getComponentsInChildren<DriftPoint>(true);
        return *all.at(static_cast<size_t>(n));
    }
    // Puts the car at `pos`, moving with `velocity`, as if it had started.
    void place(engine::Vector2 pos, engine::Vector2 velocity = {}) {
        carTransform().setPosition({pos.x, pos.y, scenes::kCarDepth});
        car->isStarted = true;
        body().setKinematic(false);
        body().setVelocity(velocity);
    }
    void press() { driver.pointer().press({10, 10}); }
    void release() { driver.pointer().release(); }
    void frames(int n = 1) { driver.runFrames(n); }

    road_test::Road road;
    engine::HeadlessDriver driver;
    PlayerMovement* car = nullptr;
};

// Each rig's world starts at the base speed with no checkpoint reached.
using CarTest = road_test::RoadTest;

}  // namespace car_test
