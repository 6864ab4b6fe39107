// A road laid by the builder and the level scene's car on it, in a world of their own, driven
// frame by frame. The road starts at (0, 5.853) travelling up.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car/PlayerMovement.h"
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
    explicit CarRig(const std::string& layout, std::vector<MusicTimeLine> beats = {road_test::beat(1000)})
        : road(layout, std::move(beats), 1, 3, false), driver(road.world) {
        car = &scenes::addCar(road.world, scenes::kCarStart);
        driver.runFrame();  // the scene's first frame: the road is laid and handed to the car
    }
    engine::World& world() { return road.world; }
    engine::Rigidbody2D& body() { return *car->carRigid; }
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

class CarTest : public road_test::RoadTest {
protected:
    void SetUp() override {
        road_test::RoadTest::SetUp();
        PlayerMovement::speed = PlayerMovement::speedDefault;
        PlayerMovement::checkPoint = 0;
    }
};

}  // namespace car_test
