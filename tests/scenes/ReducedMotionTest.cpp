// Setting ui.reducedMotion: what moves, pulses or flashes with it off stays still with it on (the
// crash's camera shake, the title glow, the tap-to-start breath, the result panel's zoom-in).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "car/CameraFollow.h"
#include "engine/Image.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "frontend/HighlightAnimation.h"
#include "frontend/TapToStartAnimation.h"
#include "hud/PanelAppear.h"

namespace {

// How far a piece moves over two seconds from its start: the largest change of what it animates.
using Motion = std::function<float(engine::World&, engine::HeadlessDriver&)>;

float watch(engine::HeadlessDriver& driver, const std::function<float()>& read) {
    const float first = read();
    float most = 0;
    for (int f = 0; f < 120; ++f) {
        driver.runFrame();
        most = std::max(most, std::fabs(read() - first));
    }
    return most;
}

TEST(ReducedMotion, KeepsStillWhatShakesPulsesFlashesOrZooms) {
    struct Case {
        const char* what;
        Motion motion;
    };
    const Case cases[] = {
        {"camera shake at a crash",
         [](engine::World& world, engine::HeadlessDriver& driver) {
             auto& camera = world.createObject("Camera").addComponent<CameraFollow>();
             driver.runFrame();
             camera.ShakeCameraWhenCrash();
             return watch(driver, [&] { return camera.transform().rotation(); });
         }},
        {"title glow",
         [](engine::World& world, engine::HeadlessDriver& driver) {
             auto& go = world.createObject("Glow");
             auto& image = go.addComponent<engine::ui::Image>();
             go.addComponent<HighlightAnimation>()._image = &image;
             driver.runFrame();
             return watch(driver, [&] { return image.color.a; });
         }},
        {"tap to start",
         [](engine::World& world, engine::HeadlessDriver& driver) {
             auto& go = world.createObject("Prompt");
             auto& text = go.addComponent<engine::ui::TextLabel>();
             go.addComponent<TapToStartAnimation>()._text = &text;
             driver.runFrame();
             return watch(driver, [&] { return text.transform().localScale().x; });
         }},
        {"result panel zoom",
         [](engine::World& world, engine::HeadlessDriver& driver) {
             auto& go = world.createObject("Percent");
             hud::popIn(go.transform(), 0);
             // From where it stands once popped in: reduced, it is at full size at once.
             return watch(driver, [&] { return go.transform().localScale().x; }) +
                    std::fabs(go.transform().localScale().x - 1);
         }},
    };
    for (const Case& c : cases) {
        for (bool reduced : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reduced ? ", reduced" : ", full motion"));
            TestDataFolder data;
            ScopedSetting setting("ui.reducedMotion", reduced ? "true" : "false");
            engine::World world;
            engine::HeadlessDriver driver{world};
            const float moved = c.motion(world, driver);
            if (reduced)
                EXPECT_LT(moved, 1e-4f);
            else
                EXPECT_GT(moved, 0.05f);
        }
    }
}

}  // namespace
