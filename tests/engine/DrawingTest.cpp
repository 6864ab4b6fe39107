// Drawing components with headless behaviour: the camera's projection, line points, particles.
#include <gtest/gtest.h>

#include <functional>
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
#include "engine/Tween.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/headless/HeadlessPlatform.h"

using namespace engine;

namespace {

// Gives each test a new world and a driver that steps it by 0.125 s a frame. That step is exact in
// binary, so eight frames add up to one second without rounding, which the particle counts and the
// fade rely on. The world is declared first because the driver is built from it and must be
// destroyed before it.
struct DrawingFixture : ::testing::Test {
    World world;
    HeadlessDriver driver{world, 0.125f};
};

using DrawingTest = DrawingFixture;

// The names of the objects in the last painted list, in list order.
std::vector<std::string> drawnNames(const World& world) {
    std::vector<std::string> names;
    // An item carries only the id of its object, so the name is found by matching that id against
    // the transforms in the world. An item whose object is not found adds no name, and the
    // comparison then fails on a shorter list.
    const DrawList& list = headless::renderer(world)->last();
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
    // The objects are made in an order unlike the expected one, so creation order alone could not
    // pass the test.
    sprite("front", 2, 0);
    sprite("near", 1, -1);
    GameObject& parent = sprite("far", 1, 5);
    world.createObject("lineUnderFar", &parent.transform()).addComponent<LineRenderer>().sortingOrder = 1;  // z 5 too
    GameObject& back = sprite("back", 0, -3);
    // This sprite and the next share the lowest order with "back", so they would turn up near the
    // start of the list if an inactive object or a disabled component were drawn.
    sprite("hidden", 0, 0).setActive(false);
    sprite("off", 0, 0).getComponent<SpriteRenderer>()->setEnabled(false);
    world.createObject("smoke").addComponent<ParticleEmitter>().sortingOrder = 1;  // z 0, emits at once
    driver.runFrame();
    // Order 0 comes first and order 2 last. Within order 1 the z values run 5, 5, 0, -1; the two
    // at 5 keep the order they were made in, and "smoke", though made last, goes before "near".
    EXPECT_EQ(drawnNames(world), (std::vector<std::string>{"back", "far", "lineUnderFar", "smoke", "near", "front"}));

    // The next frame follows what changed: an order raised, an object moved nearer, one gone.
    back.getComponent<SpriteRenderer>()->sortingOrder = 3;
    // The line is a child of "far" and moves with it, so both are now at z -2 and fall behind
    // "smoke" at 0 in the list, still in creation order between themselves.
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
    // The picture has no placement of its own: the position, rotation and scale checked below all
    // come from the car above it.
    auto& picture = world.createObject("picture", &car.transform()).addComponent<SpriteRenderer>();
    picture.sprite = Sprite("car0", {0.9f, 1.8f});
    picture.color = Color::red();
    auto& tether = world.createObject("tether").addComponent<LineRenderer>();
    tether.width = 0.05f;
    tether.setPositions({{0, 0, 0}, {1, 1, 0}});
    driver.runFrame();

    const DrawList& list = headless::renderer(world)->last();
    EXPECT_TRUE(list.camera.present);
    EXPECT_EQ(list.camera.background.b, 1.0f);
    EXPECT_EQ(list.screenSize, Screen::size());
    // The camera and the car have nothing to draw themselves, so only the picture and the tether
    // make items.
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
    // Width and points are not in the item itself; they are looked up through the list it belongs
    // to, so an item must be read with its own list.
    EXPECT_EQ(list.detailOf(l).width, 0.05f);
    auto points = list.pointsOf(l);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], (Vector3{1, 1, 0}));

    // A list the renderer was given stays as it was while later frames are built.
    auto held = world.drawList();
    // Switching the line off makes the newer lists one item shorter, which shows that the held
    // list is a separate one and not the latest under another name.
    tether.setEnabled(false);
    driver.runFrames(2);
    EXPECT_EQ(held->items.size(), 2u);
    EXPECT_EQ(headless::renderer(world)->last().items.size(), 1u);
}

// What a person would see of an item: every value it and its detail carry, exactly.
std::vector<float> seen(const DrawList& list, const DrawItem& i) {
    const DrawDetail& d = list.detailOf(i);
    // Everything goes into one row of floats so that two items compare with a single exact
    // equality. Only whether there is a detail is noted, not its index, since the index may differ
    // between two lists that look the same. Of the text only the length is here; expectSameList
    // compares the characters.
    std::vector<float> v{i.position.x, i.position.y, i.position.z, i.rotation, i.size.x, i.size.y, i.color.r, i.color.g,
                         i.color.b, i.color.a, float(i.image), float(i.object), float(i.kind), float(i.drawMode),
                         float(i.ui), float(i.flipX), float(i.flipY), float(i.detail == DrawItem::kNoDetail),
                         float(d.clipped), d.clip.x, d.clip.y, d.clip.width, d.clip.height, float(d.filled),
                         float(d.fillMethod), d.fillAmount, float(d.preserveAspect), d.tileSize.x, d.tileSize.y,
                         float(d.text.size()), float(d.fontSize), float(d.fontPixels), float(d.alignment),
                         float(d.fontStyle), d.width, float(d.localPoints), d.localScale.x, d.localScale.y};
    // Points and particles come last because their number varies; a differing count makes the rows
    // differ in length and so unequal.
    for (const Vector3& p : list.pointsOf(i)) v.insert(v.end(), {p.x, p.y, p.z});
    for (const DrawParticle& p : list.particlesOf(i)) v.insert(v.end(), {p.position.x, p.position.y, p.size, p.life});
    return v;
}

// Compares a list kept from frame to frame with one built from nothing, item by item and in order.
// `after` names the step in a failure message.
void expectSameList(const DrawList& kept, const DrawList& afresh, const std::string& after) {
    SCOPED_TRACE(after);
    // A differing count leaves this function at once, since the loop below indexes both lists by
    // the same number. The calling test still goes on to its next step.
    ASSERT_EQ(kept.items.size(), afresh.items.size());
    for (size_t i = 0; i < kept.items.size(); ++i) {
        EXPECT_EQ(seen(kept, kept.items[i]), seen(afresh, afresh.items[i])) << "item " << i;
        EXPECT_EQ(kept.detailOf(kept.items[i]).text, afresh.detailOf(afresh.items[i]).text) << "item " << i;
    }
}

// The list keeps what did not change from frame to frame; each change must still show in the very
// next list, exactly as a list made from nothing would show it.
TEST_F(DrawingTest, AKeptListShowsEachChangeInTheVeryNextFrame) {
    world.createObject("camera").addComponent<Camera>();
    GameObject& parent = world.createObject("parent");
    auto sprite = [&](const char* name, int order, Transform* under = nullptr) -> SpriteRenderer& {
        auto& r = world.createObject(name, under).addComponent<SpriteRenderer>();
        r.sprite = Sprite(name, {1, 2});
        r.sortingOrder = order;
        return r;
    };
    SpriteRenderer& a = sprite("a", 1);
    SpriteRenderer& child = sprite("child", 1, &parent.transform());
    SpriteRenderer& grandchild = sprite("grandchild", 2, &child.transform());
    SpriteRenderer& tiled = sprite("tiled", 0);
    tiled.drawMode = SpriteDrawMode::Tiled;
    auto& trail = world.createObject("trail").addComponent<LineRenderer>();
    trail.setPositions({{0, 0, 0}, {1, 0, 0}});
    world.createObject("smoke").addComponent<ParticleEmitter>().sortingOrder = 1;
    std::vector<SpriteRenderer*> many;
    // The sprites take orders 0, 1 and 2 in turn and lie side by side at z 0, so many items share
    // an order and their creation order decides.
    for (int i = 0; i < 30; ++i) {
        many.push_back(&sprite("many", i % 3));
        many.back()->transform().setPosition({float(i), 0, 0});
    }

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The steps run in sequence on one world, each starting from what the earlier ones left. The
    // fade lasts 0.25 s, two frames, so "fading" shows it under way and "faded" changes nothing
    // itself but lets it end. "disabled" goes through setEnabled while "enabled" writes the field
    // directly, and both must show.
    const Change changes[] = {
        {"nothing", [] {}},
        {"moved", [&] { a.transform().setPosition({1, 2, 0}); }},
        {"recoloured", [&] { a.color = Color::red(); }},
        {"another picture", [&] { a.sprite = Sprite("b", {3, 3}); }},
        {"flipped and sized", [&] {
             // The size counts only in Sized mode, so both are set together: the 3 by 3 picture is
             // now drawn 4 by 1.
             a.flipY = true;
             a.drawMode = SpriteDrawMode::Sized;
             a.size = {4, 1};
         }},
        {"re-ordered", [&] { a.sortingOrder = -1; }},
        {"brought nearer", [&] { a.transform().setPosition({1, 2, -3}); }},
        {"parent moved, turned and scaled", [&] {
             // Only the parent is touched, yet its child and grandchild must both be drawn anew,
             // as their place, turn and size follow from it.
             parent.transform().setPosition({5, 5, 0});
             parent.transform().setRotation(45);
             parent.transform().setLocalScale({2, 2, 1});
         }},
        {"grandchild moved under another", [&] { grandchild.transform().setParent(&a.transform(), false); }},
        {"disabled", [&] { a.setEnabled(false); }},
        {"enabled", [&] { a.enabled = true; }},
        {"parent deactivated", [&] { parent.setActive(false); }},
        {"parent activated", [&] { parent.setActive(true); }},
        {"tiled scaled", [&] { tiled.transform().setLocalScale({3, 1, 1}); }},
        {"tiled made natural", [&] { tiled.drawMode = SpriteDrawMode::Natural; }},
        {"natural made tiled", [&] { many[4]->drawMode = SpriteDrawMode::Tiled; }},
        {"line grew", [&] { trail.addPosition({2, 2, 0}); }},
        {"fading", [&] { tweens().alpha(child, 0, 0.25f); }},
        {"faded", [] {}},
        {"one added", [&] { sprite("late", 1); }},
        {"component destroyed", [&] { world.destroyImmediate(*many[3]); }},
        {"object destroyed", [&] { world.destroyImmediate(many[5]->gameObject()); }},
        {"every other moved", [&] {
             // Starts at 6 because the pointers at 3 and 5 lead to destroyed components by now and
             // must not be used again.
             for (size_t i = 6; i < many.size(); i += 2) many[i]->transform().translate({0, 1, 0});
         }},
        {"every third re-ordered", [&] {
             // Here the orders are i % 3 with i a multiple of 3, so each of these sprites goes
             // from 0 to 2 and a whole group changes place at once.
             for (size_t i = 6; i < many.size(); i += 3) many[i]->sortingOrder = 2 - many[i]->sortingOrder;
         }},
        {"one moved after a busy frame", [&] { many[7]->transform().translate({0, 2, 0}); }},
        {"one recoloured after that", [&] { many[8]->color = Color::green(); }},
    };
    for (const Change& c : changes) {
        // Exactly one frame runs between the change and the comparison, so a change that shows a
        // frame late fails.
        c.make();
        driver.runFrame();
        expectSameList(headless::renderer(world)->last(), world.drawListAfresh(), c.what);
    }
}

// Many frames of small changes, so the kept list is written over in place again and again and laid
// out anew now and then (with many drawings come and gone between); a list handed out earlier never
// changes meanwhile.
TEST_F(DrawingTest, AKeptListStaysRightOverManyFramesAndAHeldListNeverChanges) {
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 50; ++i) {
        auto& r = world.createObject("s").addComponent<SpriteRenderer>();
        r.sortingOrder = i % 4;
        if (i % 10 == 0) r.drawMode = SpriteDrawMode::Tiled;
        sprites.push_back(&r);
    }
    // The line gains a point in each frame below, so the list's point data keeps growing while
    // most sprites stay as they were.
    auto& trail = world.createObject("trail").addComponent<LineRenderer>();
    driver.runFrame();
    std::shared_ptr<const DrawList> held;
    // A full copy by value, taken at the same moment as the shared pointer, to tell later whether
    // the shared list was altered.
    DrawList heldThen;
    std::vector<GameObject*> brief;
    for (int f = 0; f < 300; ++f) {
        // Each brief object lasts three frames: the one made in frame 0 is destroyed in frame 3.
        // After frame 199 the last three stay, and for the remaining hundred frames no drawing
        // comes or goes.
        if (f < 200) {
            GameObject& o = world.createObject("brief");
            o.addComponent<SpriteRenderer>().sortingOrder = f % 3;
            brief.push_back(&o);
            if (f >= 3) world.destroyImmediate(*brief[f - 3]);
        }
        sprites[f % sprites.size()]->transform().translate({0.25f, 0, 0});
        // The strides of 3 and 7 spread the changes over the sprites, and the differing periods
        // make them fall together in some frames and apart in others. In frame 7, sprite 21 gets
        // order 2; in frame 11, sprite 27 is scaled to 2.
        if (f % 7 == 0) sprites[(f * 3) % sprites.size()]->sortingOrder = f % 5;
        if (f % 11 == 0) sprites[(f * 7) % sprites.size()]->transform().setLocalScale({1 + f % 3 * 0.5f, 1, 1});
        trail.addPosition({float(f), 0, 0});
        driver.runFrame();
        expectSameList(headless::renderer(world)->last(), world.drawListAfresh(), "frame " + std::to_string(f));
        if (f == 100) {
            held = world.drawList();
            heldThen = *held;
        }
    }
    // By now 199 more frames have been built since the list was taken in frame 100.
    expectSameList(*held, heldThen, "the held list");
}

TEST(SpriteHandleTest, OneHandlePerNameNeverReused) {
    const Sprite a("coin"), b("coin"), c("star");
    EXPECT_NE(a.image(), 0u);
    EXPECT_EQ(a.image(), b.image());
    EXPECT_NE(a.image(), c.image());
    EXPECT_EQ(imageName(c.image()), "star");
    // Handle 0 stands for no picture, so a real name must never be given it.
    EXPECT_EQ(Sprite().image(), 0u);
    EXPECT_EQ(imageName(999999), "");
}

TEST_F(DrawingTest, CameraStandsAtMinusTenAndProjectsBothWays) {
    GameObject& camObj = world.createObject("camera");
    camObj.transform().setPosition({3, 4, 0});
    auto& cam = camObj.addComponent<Camera>();
    // Adding the camera moved its object from z 0 to -10 and left x and y alone.
    EXPECT_EQ(camObj.transform().position(), (Vector3{3, 4, -10}));
    EXPECT_EQ(Camera::main(), &cam);

    const Vector2 screen{540, 960};  // aspect 0.5625: half width 2.8125 at size 5
    struct Case {
        Vector3 world, screen;
    };
    // A screen point's z is the distance in front of the camera, so world z 0 gives 10 and z 5
    // gives 15. The second case is the top right corner: 2.8125 right of and 5 above the camera's
    // centre at 3, 4. The depth is what lets the way back find the world z again.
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
    // The screen is 540 pixels for 5.625 units, or 96 a unit, so 2 units land 192 pixels right of
    // the middle, at 462.
    EXPECT_NEAR(s.x, 270 + 2 / 2.8125f * 270, 1e-2);
    EXPECT_NEAR(s.y, 480, 1e-2);
}

TEST_F(DrawingTest, LinePointsGrowAndRefuseBadIndices) {
    auto& line = world.createObject("rim").addComponent<LineRenderer>();
    line.setPositionCount(0);
    line.addPosition({1, 2, 0});
    // Growing the count keeps the point already there and fills the new places with zeros, as
    // position 1 shows below.
    line.setPositionCount(3);
    line.setPosition(2, {5, 5, -1});
    EXPECT_EQ(line.positionCount(), 3);
    EXPECT_EQ(line.position(0), (Vector3{1, 2, 0}));
    EXPECT_EQ(line.position(1), (Vector3{0, 0, 0}));
    EXPECT_EQ(line.position(2), (Vector3{5, 5, -1}));
    // Capturing starts after the valid calls, so the two lines counted come from the two refused
    // ones: an index equal to the count, and a negative count. Neither changes the line.
    LogCapture logs;
    line.setPosition(3, {9, 9, 9});
    line.setPositionCount(-1);
    EXPECT_EQ(line.positionCount(), 3);
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(DrawingTest, ParticlesEmitAtTheirRateAndDieAfterTheirLifetime) {
    GameObject& o = world.createObject("smoke");
    auto& em = o.addComponent<ParticleEmitter>();  // plays on awake
    // Eight a second at 0.125 s a frame is one particle a frame, and a lifetime of 0.5 s is four
    // frames.
    em.emissionRate = 8;
    em.startLifetime = 0.5f;
    em.startSize = {0.1f, 0.3f};
    EXPECT_TRUE(em.isPlaying());
    driver.runFrames(8);  // 1 s: 8 emitted, those of the last 0.5 s alive
    EXPECT_EQ(em.particleCount(), 4);
    EXPECT_GE(em.lastStartSize(), 0.1f);
    EXPECT_LE(em.lastStartSize(), 0.3f);
    // Stopping ends only the emission; the particles already out live on until their time is up,
    // at most four more frames.
    em.stop();
    EXPECT_FALSE(em.isPlaying());
    driver.runFrames(4);
    EXPECT_EQ(em.particleCount(), 0);
    // A one-shot emitter stops after its duration once its particles are gone.
    em.looping = false;
    // The duration covers two frames and so two particles. Four frames later both have died, and
    // one more frame passes before the emitter is required to report that it has stopped.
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
    // The size is set before the mode changes, to show that Natural mode ignores it and Sized mode
    // then picks it up.
    sr.size = {1, 6};
    EXPECT_EQ(sr.drawnSize(), (Vector2{0.5f, 2}));
    sr.drawMode = SpriteDrawMode::Sized;
    EXPECT_EQ(sr.drawnSize(), (Vector2{1, 6}));
}

}  // namespace
