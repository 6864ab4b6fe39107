// User interface: canvas scaling, layout rectangles, the raycast under a screen point, clicks from
// the pointer, toggles, scroll views and image fill.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/ScrollView.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/Toggle.h"
#include "engine/UiRaycast.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/headless/HeadlessPlatform.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Members are initialised before the constructor body, so the canvas object is made before the
// screen size is set. Tests read layout only after both.
struct UiFixture : ::testing::Test {
    UiFixture() { Screen::setSize(540, 960); }  // half the reference size: canvas scale 0.5
    World world;
    HeadlessDriver driver{world, 1.0f / 60};
    GameObject& canvasObj = makeCanvas("canvas", 0);
    const Vector2 centre{270, 480};

    // Also called while the fixture is being built, to initialise canvasObj, so it may use only
    // members declared before that one, which is why world comes first.
    GameObject& makeCanvas(const char* name, int order) {
        GameObject& o = world.createObject(name);
        o.addComponent<RectTransform>();
        o.addComponent<Canvas>().sortingOrder = order;
        return o;
    }
    // A widget with an image, `size` and `pos` in canvas units, anchored at its parent's centre.
    GameObject& widget(GameObject& parent, const char* name, Vector2 size, Vector2 pos = {}) {
        GameObject& o = world.createObject(name, &parent.transform());
        auto& r = o.addComponent<RectTransform>();
        r.sizeDelta = size;
        r.setAnchoredPosition(pos);
        o.addComponent<Image>();
        return o;
    }
    // Asks for the base type, so it finds an image or a label alike.
    static Graphic* graphicOf(GameObject& o) { return o.getComponent<Graphic>(); }
    // Press and release fall in separate frames, so each is handled by a frame of its own.
    void click(Vector2 at) {
        driver.pointer().press(at);
        driver.runFrame();
        driver.pointer().release();
        driver.runFrame();
    }
};

using UiTest = UiFixture;

TEST(CanvasTest, ScaleFactorMixesWidthAndHeightInLogSpace) {
    Canvas c;  // the reference is 1080 x 1920
    struct Case {
        float match;
        Vector2 screen;
        float want;
    };
    // On 1080 x 1080 the width ratio is 1 and the height ratio 1080 / 1920 = 0.5625. Halfway
    // between their logarithms is the geometric mean, √0.5625 = 0.75, where a plain average would
    // give 0.78125.
    const Case cases[] = {{0, {540, 960}, 0.5f}, {1, {540, 960}, 0.5f}, {0, {1080, 1080}, 1.0f},
                          {1, {1080, 1080}, 0.5625f}, {0.5f, {1080, 1080}, 0.75f}};
    for (const Case& k : cases) {
        c.matchHeight = k.match;
        EXPECT_NEAR(c.scaleFactor(k.screen), k.want, 1e-5) << k.match << " on " << k.screen.x << "x" << k.screen.y;
    }
}

TEST_F(UiTest, LayoutIsInCanvasUnitsAndLandsOnScreenPixels) {
    auto* canvasRect = canvasObj.getComponent<RectTransform>();
    EXPECT_EQ(canvasRect->size(), (Vector2{1080, 1920}));
    GameObject& w = widget(canvasObj, "w", {200, 100}, {100, -200});
    auto* r = w.getComponent<RectTransform>();
    EXPECT_EQ(r->anchoredPosition(), (Vector2{100, -200}));
    Rect s = r->screenRect();
    // The offset of 100 units is 50 px and half the width of 200 units is another 50 px, so the
    // left edge is back at 270. Y grows upwards: -200 units puts the centre 100 px below the
    // middle.
    EXPECT_NEAR(s.xMin(), 270 + 50 - 50, 1e-3);
    EXPECT_NEAR(s.yMin(), 480 - 100 - 25, 1e-3);
    EXPECT_NEAR(s.width, 100, 1e-3);
    EXPECT_NEAR(s.height, 50, 1e-3);
    // Stretched anchors take the parent's size plus sizeDelta.
    GameObject& full = world.createObject("full", &canvasObj.transform());
    auto& fr = full.addComponent<RectTransform>();
    fr.anchorMin = {0, 0};
    fr.anchorMax = {1, 1};
    fr.sizeDelta = {-80, 0};
    // The canvas is 1080 units wide, and a negative sizeDelta shrinks the stretched rectangle:
    // 1080 - 80 = 1000.
    EXPECT_EQ(fr.size(), (Vector2{1000, 1920}));
    // A top-left anchor measures from that corner.
    GameObject& corner = world.createObject("corner", &canvasObj.transform());
    auto& cr = corner.addComponent<RectTransform>();
    cr.anchorMin = cr.anchorMax = {0, 1};
    cr.setAnchoredPosition({40, -40});
    // 40 units are 20 px at scale 0.5, measured right and down from the corner at (0, 960).
    EXPECT_NEAR(cr.screenRect().center().x, 20, 1e-3);
    EXPECT_NEAR(cr.screenRect().center().y, 960 - 20, 1e-3);
}

TEST_F(UiTest, RaycastReturnsFrontFirstAndSkipsWhatCannotBeHit) {
    GameObject& back = widget(canvasObj, "back", {800, 800});
    GameObject& front = widget(canvasObj, "front", {400, 200});
    GameObject& badge = widget(front, "badge", {100, 100});
    auto names = [&](Vector2 p) {
        std::vector<std::string> out;
        for (Graphic* g : raycastAll(p)) out.push_back(g->gameObject().name());
        return out;
    };
    // Among siblings the one made later lies in front, and a child lies in front of its parent.
    EXPECT_EQ(names(centre), (std::vector<std::string>{"badge", "front", "back"}));
    EXPECT_EQ(names({270 + 150, 480}), (std::vector<std::string>{"back"}));  // beyond front's 100 px half width
    EXPECT_TRUE(names({5, 5}).empty());

    front.setActive(false);  // takes its child with it
    EXPECT_EQ(names(centre), (std::vector<std::string>{"back"}));
    front.setActive(true);
    // Two separate ways to be passed over: the front image stays enabled but gives up being a
    // target, while the badge's graphic is switched off.
    graphicOf(front)->raycastTarget = false;
    graphicOf(badge)->setEnabled(false);
    EXPECT_EQ(names(centre), (std::vector<std::string>{"back"}));

    // A canvas of a higher order lies over this one; a label is a graphic too.
    GameObject& top = makeCanvas("top", 5);
    GameObject& note = world.createObject("note", &top.transform());
    note.addComponent<RectTransform>().sizeDelta = {50, 50};
    note.addComponent<TextLabel>().text = "!";
    EXPECT_EQ(names(centre), (std::vector<std::string>{"note", "back"}));
    // Scaled to nothing (before an appearance tween), nothing is hit.
    back.transform().setLocalScale({0, 0, 0});
    EXPECT_EQ(names(centre), (std::vector<std::string>{"note"}));
    // The note is still under the point, so the interface still covers it.
    EXPECT_TRUE(isPointerOverUi(centre));
}

TEST_F(UiTest, ButtonClicksOnPressAndReleaseOverIt) {
    GameObject& b = widget(canvasObj, "play", {200, 200});
    auto& button = b.addComponent<Button>();
    int clicks = 0;
    button.onClick += [&] { ++clicks; };

    click(centre);
    EXPECT_EQ(clicks, 1);

    // Pressed on it, released elsewhere: no click.
    driver.pointer().press(centre);
    driver.runFrame();
    // The release carries its own frame number and place. The button covers 220 to 320 by 430 to
    // 530 px, so (10, 10) is well outside it.
    driver.pointer().releaseAt(Time::frameCount(), {10, 10});
    driver.runFrame();
    EXPECT_EQ(clicks, 1);

    // A press on its picture's child still reaches it (the nearest button above the hit).
    widget(b, "icon", {50, 50});
    click(centre);
    EXPECT_EQ(clicks, 2);

    button.interactable = false;
    click(centre);
    EXPECT_EQ(clicks, 2);
    // Made interactable again first, so that the last click can fail only because the object is
    // inactive.
    button.interactable = true;
    b.setActive(false);
    click(centre);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ToggleFlipsOnClickAndReportsEveryChange) {
    GameObject& o = widget(canvasObj, "sound", {200, 200});
    auto& toggle = o.addComponent<Toggle>();
    std::vector<bool> seen;
    toggle.onValueChanged += [&](bool on) { seen.push_back(on); };
    click(centre);
    // The toggle starts on, so the first click turns it off.
    EXPECT_FALSE(toggle.isOn());
    toggle.setIsOn(true);
    toggle.setIsOn(true);  // no change, no report
    toggle.setIsOnWithoutNotify(false);
    // One report from the click and one from the first setIsOn. The silent change to false leaves
    // no entry.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiTest, ScrollViewDragMovesContentCancelsClicksAndReportsPosition) {
    GameObject& view = widget(canvasObj, "list", {400, 400});
    auto& sv = view.addComponent<ScrollView>();
    sv.horizontal = false;
    GameObject& content = world.createObject("content", &view.transform());
    auto& cr = content.addComponent<RectTransform>();
    // Anchor and pivot at the top edge make an anchored y of 0 line up the content's top with the
    // view's, and a growing y equal the distance scrolled.
    cr.anchorMin = cr.anchorMax = cr.pivot = {0.5f, 1};
    // 1200 units of content in a view of 400 leave 800 units of travel, the divisor in the
    // positions checked below.
    cr.sizeDelta = {400, 1200};
    cr.setAnchoredPosition({0, 0});
    sv.content = &cr;
    // The content reaches 600 units above its centre. An item 200 high centred at 500 therefore
    // ends exactly at its top.
    GameObject& item = widget(content, "item", {400, 200}, {0, 500});  // at the content's top
    int clicks = 0, begins = 0;
    std::vector<Vector2> changes;
    item.addComponent<Button>().onClick += [&] { ++clicks; };
    sv.onBeginDrag += [&] { ++begins; };
    sv.onValueChanged += [&](Vector2 p) { changes.push_back(p); };
    driver.runFrame();  // starts: the first position is not a change
    // Vertical position 1 is the top of the content and 0 the bottom.
    EXPECT_EQ(sv.normalizedPosition(), (Vector2{0, 1}));
    EXPECT_TRUE(changes.empty());

    // The item's top half shows at the view's top edge; dragging up by 40 px scrolls 80 units.
    Vector2 onItem{270, 480 + 75};
    driver.pointer().press(onItem);
    driver.runFrame();
    driver.pointer().moveTo(onItem + Vector2{0, 40});
    driver.runFrame();
    driver.pointer().release();
    driver.runFrame();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(cr.anchoredPosition().y, 80, 1e-3);
    // One report for the frame that moved the content. Pressing and releasing without further
    // movement add none.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0].y, 1 - 80.0f / 800, 1e-4);

    // From code: moving the content is reported in the late step; the ends clamp.
    sv.setNormalizedPosition({0, -3});
    EXPECT_NEAR(cr.anchoredPosition().y, 800, 1e-3);
    driver.runFrame();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[1].y, 0, 1e-5);

    // Content outside the viewport is not hit: the item now lies above the view, at y 880..980.
    EXPECT_TRUE(raycastAll({270, 900}).empty());
    // Scrolled by 800 units, the item sits 400 px higher, above the view's top edge at 580 px.
    // With clipping off it can be hit there, and it is the only graphic at that point.
    sv.clipContent = false;
    EXPECT_EQ(raycastAll({270, 900}).size(), 1u);
}

TEST_F(UiTest, ScrollViewWithInertiaGlidesOnAfterADragAndStopsAtTheEnd) {
    GameObject& view = widget(canvasObj, "list", {400, 400});
    auto& sv = view.addComponent<ScrollView>();
    sv.horizontal = false;
    sv.inertia = true;
    GameObject& content = world.createObject("content", &view.transform());
    auto& cr = content.addComponent<RectTransform>();
    cr.anchorMin = cr.anchorMax = cr.pivot = {0.5f, 1};
    cr.sizeDelta = {400, 1200};
    cr.setAnchoredPosition({0, 0});
    sv.content = &cr;
    widget(content, "item", {400, 200}, {0, 500});
    driver.runFrame();
    Vector2 at{270, 480};
    driver.pointer().press(at);
    driver.runFrame();
    // The glide takes its speed from this drag: 20 px in one frame is 40 units, as the canvas
    // scale is 0.5.
    driver.pointer().moveTo(at + Vector2{0, 20});  // 40 units in a frame
    driver.runFrame();
    const float atRelease = cr.anchoredPosition().y;
    driver.pointer().release();
    driver.runFrame();
    driver.runFrames(5);
    const float gliding = cr.anchoredPosition().y;
    // With no pointer held, six frames have to carry the content clearly beyond where the drag
    // left it.
    EXPECT_GT(gliding, atRelease + 10);
    // Five seconds at 60 frames per second, time enough for the glide to die out.
    driver.runFrames(300);
    // Slowed to a stop inside the content's travel (800 units), or at its end.
    const float rest = cr.anchoredPosition().y;
    EXPECT_GT(rest, gliding);
    EXPECT_LE(rest, 800 + 1e-3);
    driver.runFrames(10);
    // Ten more frames without movement show that it has stopped, not merely slowed.
    EXPECT_FLOAT_EQ(cr.anchoredPosition().y, rest);

    // A fling past the end stops there.
    driver.pointer().press(at);
    driver.runFrame();
    // 600 units in one frame. From where the content rests the drag alone may not cover the 800
    // units of travel, so the glide has to reach the end and be held there.
    driver.pointer().moveTo(at + Vector2{0, 300});
    driver.runFrame();
    driver.pointer().release();
    driver.runFrames(120);
    EXPECT_NEAR(cr.anchoredPosition().y, 800, 1e-3);
}

TEST_F(UiTest, DrawListShowsTheInterfaceOverTheWorldCanvasByCanvasClippedByScrollViews) {
    GameObject& top = makeCanvas("top", 1);
    GameObject& label = world.createObject("label", &top.transform());
    label.addComponent<RectTransform>().sizeDelta = {200, 50};
    label.addComponent<TextLabel>().text = "percent";
    GameObject& view = widget(canvasObj, "list", {400, 400});
    view.addComponent<ScrollView>();
    GameObject& item = widget(view, "item", {100, 100});
    auto& bar = *item.getComponent<Image>();
    bar.sprite = Sprite("bar");
    bar.type = ImageType::Filled;
    bar.setFillAmount(0.25f);
    widget(canvasObj, "hidden", {10, 10}).setActive(false);
    world.createObject("ground").addComponent<SpriteRenderer>().sortingOrder = 100;
    driver.runFrame();

    const DrawList& list = headless::renderer(world)->last();
    ASSERT_EQ(list.items.size(), 4u);
    const uint64_t want[] = {world.find("ground")->id(), view.id(), item.id(), label.id()};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(list.items[i].object, want[i]) << i;
    EXPECT_FALSE(list.items[0].ui);
    const DrawItem& viewItem = list.items[1];
    EXPECT_TRUE(viewItem.ui);
    EXPECT_FALSE(list.detailOf(viewItem).clipped);  // a scroll view's own picture is not clipped
    const DrawItem& barItem = list.items[2];
    EXPECT_EQ(barItem.kind, DrawKind::Image);
    EXPECT_EQ(imageName(barItem.image), "bar");
    EXPECT_EQ(barItem.position, (Vector3{270, 480, 0}));
    EXPECT_EQ(barItem.size, (Vector2{50, 50}));  // canvas scale 0.5
    const DrawDetail& barDetail = list.detailOf(barItem);
    EXPECT_TRUE(barDetail.filled);
    EXPECT_FLOAT_EQ(barDetail.fillAmount, 0.25f);
    ASSERT_TRUE(barDetail.clipped);
    EXPECT_EQ(barDetail.clip.min(), (Vector2{170, 380}));
    EXPECT_EQ(barDetail.clip.size(), (Vector2{200, 200}));
    const DrawItem& text = list.items[3];
    EXPECT_EQ(text.kind, DrawKind::Text);
    EXPECT_EQ(list.detailOf(text).text, "percent");
}

TEST_F(UiTest, ImageFillAmountClamps) {
    auto& img = *widget(canvasObj, "bar", {300, 20}).getComponent<Image>();
    struct Case {
        float in, want;
    };
    for (Case c : {Case{-0.5f, 0}, Case{0.3f, 0.3f}, Case{1.7f, 1}, Case{1, 1}, Case{0, 0}}) {
        img.setFillAmount(c.in);
        EXPECT_FLOAT_EQ(img.fillAmount(), c.want) << c.in;
    }
    LogCapture logs;
    // NaN compares false with both limits, so a clamp made of plain comparisons could let it
    // through. It has to be caught separately, which gives 0 and one logged line.
    img.setFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(img.fillAmount(), 0);
    EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace

namespace {

// While the pointer is held, the button under it looks pressed (darker) in the draw list; the
// one under it is looked for again when the pointer moves or its button changes.
TEST_F(UiTest, TheButtonUnderAHeldPointerLooksPressedWhereverThePointerGoes) {
    GameObject& a = widget(canvasObj, "a", {200, 200}, {-300, 0});
    GameObject& b = widget(canvasObj, "b", {200, 200}, {300, 0});
    a.addComponent<Button>();
    b.addComponent<Button>();
    // Many objects of the world beside the interface: none of them is a place to look.
    for (int i = 0; i < 200; ++i) world.createObject("piece").addComponent<SpriteRenderer>();
    auto shade = [&](GameObject& o) {
        const DrawList& list = headless::renderer(world)->last();
        auto items = list.itemsOf(o.id());
        return items.empty() ? -1.0f : items.front()->color.r;
    };
    const Vector2 onA{270 - 150, 480}, onB{270 + 150, 480};
    driver.runFrame();
    EXPECT_FLOAT_EQ(shade(a), 1.0f);
    driver.pointer().press(onA);
    driver.runFrame();
    EXPECT_FLOAT_EQ(shade(a), 0.75f);
    EXPECT_FLOAT_EQ(shade(b), 1.0f);
    driver.runFrame();  // held still: still pressed
    EXPECT_FLOAT_EQ(shade(a), 0.75f);
    driver.pointer().moveTo(onB);
    driver.runFrame();
    EXPECT_FLOAT_EQ(shade(a), 1.0f);
    EXPECT_FLOAT_EQ(shade(b), 0.75f);
    driver.pointer().release();
    driver.runFrame();
    EXPECT_FLOAT_EQ(shade(b), 1.0f);
    // A canvas switched off is not looked in.
    canvasObj.getComponent<Canvas>()->enabled = false;
    EXPECT_TRUE(raycastAll(onB).empty());
}

// The first list after a scene loads names every picture the scene can show, hidden ones too,
// with the height each is drawn at, so a window makes them before they first appear.
TEST_F(UiTest, TheFirstListAfterASceneLoadNamesEveryPictureItCanShow) {
    world.registerScene("Pictures", [](World& w) {
        GameObject& canvas = w.createObject("canvas");
        canvas.addComponent<RectTransform>();
        canvas.addComponent<Canvas>();
        GameObject& panel = w.createObject("panel", &canvas.transform());
        panel.addComponent<RectTransform>().sizeDelta = {300, 100};
        panel.addComponent<Image>().sprite = Sprite("panel_back");
        panel.setActive(false);  // shown later, at the run's end
        GameObject& road = w.createObject("road");
        auto& r = road.addComponent<SpriteRenderer>();
        r.sprite = Sprite("road_straight");
        road.transform().setLocalScale(Vector3(1, 3, 1));
    });
    world.loadScene("Pictures");
    driver.runFrame();
    const auto pictures = headless::renderer(world)->last().scenePictures;
    auto find = [&](const char* name) -> const PictureUse* {
        for (const PictureUse& p : pictures)
            if (imageName(p.image) == name) return &p;
        return nullptr;
    };
    const PictureUse* panel = find("panel_back");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->ui);
    EXPECT_FLOAT_EQ(panel->height, 50);  // 100 canvas units at scale 0.5
    const PictureUse* road = find("road_straight");
    ASSERT_NE(road, nullptr);
    EXPECT_FALSE(road->ui);
    EXPECT_FLOAT_EQ(road->height, 3);  // its unit size, scaled
    driver.runFrame();
    EXPECT_TRUE(headless::renderer(world)->last().scenePictures.empty());
}

}  // namespace

// A window is handed the scene's first list as the scene loads, before any frame of it: the
// pictures it can show and the texts it shows, so that frame only paints. The frame's own list
// is the same and still names the pictures.
TEST_F(UiTest, ASceneHandsItsFirstListToARendererThatPreparesAsItLoads) {
    headless::renderer(world)->setPreparesScenes(true);
    world.registerScene("Labelled", [](World& w) {
        GameObject& canvas = w.createObject("canvas");
        canvas.addComponent<RectTransform>();
        canvas.addComponent<Canvas>();
        GameObject& label = w.createObject("label", &canvas.transform());
        label.addComponent<RectTransform>().sizeDelta = {300, 100};
        label.addComponent<TextLabel>().text = "TOUCH AND HOLD";
        GameObject& road = w.createObject("road");
        road.addComponent<SpriteRenderer>().sprite = Sprite("road_straight");
    });
    const uint64_t paintedBefore = headless::renderer(world)->framesPainted();
    world.loadScene("Labelled");
    const DrawList& prepared = headless::renderer(world)->prepared();
    EXPECT_EQ(headless::renderer(world)->preparedAfterFrames(), paintedBefore);
    ASSERT_EQ(prepared.scenePictures.size(), 1u);
    EXPECT_EQ(imageName(prepared.scenePictures[0].image), "road_straight");
    int texts = 0;
    for (const DrawItem& item : prepared.items)
        if (item.kind == DrawKind::Text && prepared.detailOf(item).text == "TOUCH AND HOLD" &&
            prepared.detailOf(item).fontPixels > 0)
            ++texts;
    EXPECT_EQ(texts, 1);

    driver.runFrame();
    const DrawList& first = headless::renderer(world)->last();
    ASSERT_EQ(first.items.size(), prepared.items.size());
    for (size_t i = 0; i < first.items.size(); ++i) EXPECT_EQ(first.items[i].object, prepared.items[i].object);
    ASSERT_EQ(first.scenePictures.size(), 1u);
    EXPECT_EQ(first.scenePictures[0].image, prepared.scenePictures[0].image);
    driver.runFrame();
    EXPECT_TRUE(headless::renderer(world)->last().scenePictures.empty());
}
