// Drawing components with headless behaviour: the camera's projection, line points, particles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/DrawList.h"
#include "engine/LineRenderer.h"
#include "engine/Log.h"
#include "engine/ParticleEmitter.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/Screen.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/headless/HeadlessPlatform.h"

using namespace engine;

namespace {

struct DrawingFixture : ::testing::Test {
    World world;
    HeadlessDriver driver{world, 0.125f};
};

using DrawingTest = DrawingFixture;

// The names of the objects in the last painted list, in list order.
std::vector<std::string> drawnNames(const World& world) {
    std::vector<std::string> names;
    const DrawList& list = headless::renderer()->last();
    for (const DrawItem& item : list.items)
        for (Transform* t : world.findObjectsOfType<Transform>(true))
            if (t->gameObject().id() == item.object) names.push_back(t->gameObject().name());
    return names;
}

TEST_F(DrawingTest, DrawOrderIsSortingOrderThenFartherZFirstThenCreationOrder) {
    auto sprite = [&](const char* name, int order, float z) -> GameObject& {
        GameObject& o = world.createObject(name);
        o.transform().setPosition({0, 0, z});
        o.addComponent<SpriteRenderer>().sortingOrder = order;
        return o;
    };
    sprite("front", 2, 0);
    sprite("near", 1, -1);
    GameObject& parent = sprite("far", 1, 5);
    world.createObject("lineUnderFar", &parent.transform()).addComponent<LineRenderer>().sortingOrder = 1;  // z 5 too
    GameObject& back = sprite("back", 0, -3);
    sprite("hidden", 0, 0).setActive(false);
    sprite("off", 0, 0).getComponent<SpriteRenderer>()->setEnabled(false);
    world.createObject("smoke").addComponent<ParticleEmitter>().sortingOrder = 1;  // z 0, emits at once
    driver.runFrame();
    EXPECT_EQ(drawnNames(world), (std::vector<std::string>{"back", "far", "lineUnderFar", "smoke", "near", "front"}));

    // The next frame follows what changed: an order raised, an object moved nearer, one gone.
    back.getComponent<SpriteRenderer>()->sortingOrder = 3;
    parent.transform().setPosition({0, 0, -2});
    world.destroy(*world.find("near"));
    driver.runFrame();
    EXPECT_EQ(drawnNames(world), (std::vector<std::string>{"smoke", "far", "lineUnderFar", "front", "back"}));
}

TEST_F(DrawingTest, ItemsCarryWhatIsSeen) {
    GameObject& camObj = world.createObject("camera");
    camObj.addComponent<Camera>().backgroundColor = Color::blue();
    GameObject& car = world.createObject("car");
    car.transform().setPosition({2, 3, 0});
    car.transform().setRotation(30);
    car.transform().setLocalScale({2, 2, 1});
    auto& picture = world.createObject("picture", &car.transform()).addComponent<SpriteRenderer>();
    picture.sprite = Sprite("car0", {0.9f, 1.8f});
    picture.color = Color::red();
    auto& tether = world.createObject("tether").addComponent<LineRenderer>();
    tether.width = 0.05f;
    tether.setPositions({{0, 0, 0}, {1, 1, 0}});
    driver.runFrame();

    const DrawList& list = headless::renderer()->last();
    EXPECT_TRUE(list.camera.present);
    EXPECT_EQ(list.camera.background.b, 1.0f);
    EXPECT_EQ(list.screenSize, Screen::size());
    ASSERT_EQ(list.items.size(), 2u);
    const DrawItem& s = list.items[0];
    EXPECT_EQ(s.kind, DrawKind::Sprite);
    EXPECT_EQ(imageName(s.image), "car0");
    EXPECT_EQ(s.object, picture.gameObject().id());
    EXPECT_NEAR(Vector3::distance(s.position, {2, 3, 0}), 0, 1e-5);
    EXPECT_NEAR(s.rotation, 30, 1e-4);
    EXPECT_EQ(s.size, (Vector2{1.8f, 3.6f}));  // the sprite's size at the car's scale
    EXPECT_EQ(s.color.r, 1.0f);
    const DrawItem& l = list.items[1];
    EXPECT_EQ(l.kind, DrawKind::Line);
    EXPECT_EQ(list.detailOf(l).width, 0.05f);
    auto points = list.pointsOf(l);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], (Vector3{1, 1, 0}));

    // A list the renderer was given stays as it was while later frames are built.
    auto held = world.drawList();
    tether.setEnabled(false);
    driver.runFrames(2);
    EXPECT_EQ(held->items.size(), 2u);
    EXPECT_EQ(headless::renderer()->last().items.size(), 1u);
}

TEST(SpriteHandleTest, OneHandlePerNameNeverReused) {
    const Sprite a("coin"), b("coin"), c("star");
    EXPECT_NE(a.image(), 0u);
    EXPECT_EQ(a.image(), b.image());
    EXPECT_NE(a.image(), c.image());
    EXPECT_EQ(imageName(c.image()), "star");
    EXPECT_EQ(Sprite().image(), 0u);
    EXPECT_EQ(imageName(999999), "");
}

TEST_F(DrawingTest, CameraStandsAtMinusTenAndProjectsBothWays) {
    GameObject& camObj = world.createObject("camera");
    camObj.transform().setPosition({3, 4, 0});
    auto& cam = camObj.addComponent<Camera>();
    EXPECT_EQ(camObj.transform().position(), (Vector3{3, 4, -10}));
    EXPECT_EQ(Camera::main(), &cam);

    const Vector2 screen{540, 960};  // aspect 0.5625: half width 2.8125 at size 5
    struct Case {
        Vector3 world, screen;
    };
    const Case cases[] = {{{3, 4, 0}, {270, 480, 10}}, {{3 + 2.8125f, 9, 0}, {540, 960, 10}}, {{3 - 2.8125f, -1, 5}, {0, 0, 15}}};
    for (const Case& c : cases) {
        Vector3 s = cam.worldToScreenPoint(c.world, screen);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4);
        Vector3 w = cam.screenToWorldPoint(c.screen, screen);
        EXPECT_NEAR(Vector3::distance(w, c.world), 0, 1e-4);
    }
    // A turned camera (a crash shake) turns the view.
    camObj.transform().setRotation(90);
    // Its right now points up the world, so a point 2 above it shows 2 to the right.
    Vector3 s = cam.worldToScreenPoint({3, 4 + 2, 0}, screen);
    EXPECT_NEAR(s.x, 270 + 2 / 2.8125f * 270, 1e-2);
    EXPECT_NEAR(s.y, 480, 1e-2);
}

TEST_F(DrawingTest, LinePointsGrowAndRefuseBadIndices) {
    auto& line = world.createObject("rim").addComponent<LineRenderer>();
    line.setPositionCount(0);
    line.addPosition({1, 2, 0});
    line.setPositionCount(3);
    line.setPosition(2, {5, 5, -1});
    EXPECT_EQ(line.positionCount(), 3);
    EXPECT_EQ(line.position(0), (Vector3{1, 2, 0}));
    EXPECT_EQ(line.position(1), (Vector3{0, 0, 0}));
    EXPECT_EQ(line.position(2), (Vector3{5, 5, -1}));
    LogCapture logs;
    line.setPosition(3, {9, 9, 9});
    line.setPositionCount(-1);
    EXPECT_EQ(line.positionCount(), 3);
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(DrawingTest, ParticlesEmitAtTheirRateAndDieAfterTheirLifetime) {
    GameObject& o = world.createObject("smoke");
    auto& em = o.addComponent<ParticleEmitter>();  // plays on awake
    em.emissionRate = 8;
    em.startLifetime = 0.5f;
    em.startSize = {0.1f, 0.3f};
    EXPECT_TRUE(em.isPlaying());
    driver.runFrames(8);  // 1 s: 8 emitted, those of the last 0.5 s alive
    EXPECT_EQ(em.particleCount(), 4);
    EXPECT_GE(em.lastStartSize(), 0.1f);
    EXPECT_LE(em.lastStartSize(), 0.3f);
    em.stop();
    EXPECT_FALSE(em.isPlaying());
    driver.runFrames(4);
    EXPECT_EQ(em.particleCount(), 0);
    // A one-shot emitter stops after its duration once its particles are gone.
    em.looping = false;
    em.duration = 0.25f;
    em.play();
    driver.runFrames(2);
    EXPECT_EQ(em.particleCount(), 2);
    driver.runFrames(4);
    EXPECT_EQ(em.particleCount(), 0);
    driver.runFrame();
    EXPECT_FALSE(em.isPlaying());
}

TEST(SpriteRendererTest, NaturalModeKeepsTheSpritesSizeSizedModeTakesTheSetSize) {
    SpriteRenderer sr;
    sr.sprite = Sprite("sling", {0.5f, 2});
    sr.size = {1, 6};
    EXPECT_EQ(sr.drawnSize(), (Vector2{0.5f, 2}));
    sr.drawMode = SpriteDrawMode::Sized;
    EXPECT_EQ(sr.drawnSize(), (Vector2{1, 6}));
}

}  // namespace
