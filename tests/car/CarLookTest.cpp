// The level scene draws the car in use: the stored "CarId" picked from the shop's catalogue.
#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "car/PlayerMovement.h"
#include "engine/DrawList.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "common/ProgressKeys.h"
#include "scenes/GameScenes.h"

namespace {

TEST(CarLook, TheLevelSceneDrawsTheCarInUse) {
    engine::log::setStderrEnabled(false);
    struct Case {
        int64_t carId;
        const char* sprite;
    } cases[] = {{0, "car0"}, {6, "car6_flame"}, {7, "car7_aurora"}, {99, "car0"}};
    for (Case c : cases) {
        SCOPED_TRACE(c.carId);
        TestDataFolder data;
        data.store().setInt(ProgressKeys::CAR_ID, c.carId);
        engine::World world;
        scenes::registerGameScenes(world);
        world.loadScene(scenes::kMainScene);
        PlayerMovement* car = world.findObjectOfType<PlayerMovement>();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->gameObject().getComponent<engine::SpriteRenderer>()->sprite.get().name, c.sprite);
        // What is drawn is that picture, not only its name.
        auto drawn = world.drawList()->itemsOf(car->gameObject().id());
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(engine::imageName(drawn.front()->image), c.sprite);
    }
    engine::log::setStderrEnabled(true);
}

}  // namespace
