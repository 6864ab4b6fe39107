/*
 * Builds the practice pop-up and gives its choices to a PracticePicker. Two rows of buttons are
 * generated from data, one from the flag thresholds and one from the speed table, and a click
 * reports that button's index or speed to the picker. GO and CLOSE are bound to the picker as
 * well.
 */
#include "scenes/PracticePickerLayout.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/World.h"
#include "frontend/PracticePicker.h"
#include "scenes/UiParts.h"
#include "track/WayRules.h"

using engine::GameObject;
namespace ui = engine::ui;

namespace scenes {

using namespace ui_parts;

PracticePicker& buildPracticePicker(engine::World& world, engine::Transform& canvas) {
    // The picker on a holder that stays active (so it serves from the scene's start), its panel
    // hidden below it until opened.
    GameObject& holder = fullScreen(world, "PracticePicker", canvas);
    auto& picker = holder.addComponent<PracticePicker>();
    GameObject& panel = fullScreen(world, "PracticePanel", holder.transform());
    panel.addComponent<ui::Image>().color = {0, 0, 0, 0.75f};  // dims what is behind and takes its presses
    picker.panel = &panel;
    GameObject& box = rectObject(world, "Box", panel.transform(), kCentre, {0, 0}, {960, 1060});
    picture(box, "sprites/panel");
    picker.title = &label(rectObject(world, "Title", box.transform(), kTopCentre, {0, -100}, {880, 100}), "PRACTICE", 66);

    label(rectObject(world, "FromCaption", box.transform(), kTopCentre, {0, -230}, {880, 70}), "START FROM", 44);
    // Counts thresholds until flagThreshold gives a false value, so the row follows the rules
    // without a second count to maintain.
    int flags = 0;
    while (way::flagThreshold(flags)) ++flags;
    const float flagWidth = 200, flagGap = 14;
    // One more button than flags, because START comes first. With three flags the span is 4 * 200
    // + 3 * 14 = 842, inside the 960 box, and x runs -321, -107, 107, 321; a fourth flag would
    // need 1056.
    const float flagsSpan = (flags + 1) * flagWidth + flags * flagGap;
    for (int i = 0; i <= flags; ++i) {
        const float x = -flagsSpan / 2 + flagWidth / 2 + static_cast<float>(i) * (flagWidth + flagGap);
        ui::Button& b = captionButton(world, "PracticeFlag" + std::to_string(i), box.transform(), kTopCentre, {x, -350},
                                      {flagWidth, 110}, "sprites/button_wide", i == 0 ? "START" : "FLAG " + std::to_string(i), 36);
        engine::Ref<PracticePicker> ref(&picker);
        // The index is copied into the listener, as the loop variable is gone by the time of a
        // click.
        b.onClick += [ref, i] {
            if (PracticePicker* p = ref.get()) p->ChooseFlag(i);
        };
        clickSound(b);
        picker.flagButtons.emplace_back(&b);
    }

    label(rectObject(world, "SpeedCaption", box.transform(), kTopCentre, {0, -500}, {880, 70}), "SPEED (PITCH KEPT)", 44);
    for (size_t i = 0; i < std::size(PracticePicker::kSpeeds); ++i) {
        const float speed = PracticePicker::kSpeeds[i];
        // Rounded because a float product can fall just below the whole number, and a plain cast
        // would then show one percent too little.
        const int percent = static_cast<int>(std::lround(speed * 100));
        // The offsets -260, 0 and 260 centre the row for three speeds; another count needs new
        // numbers.
        ui::Button& b = captionButton(world, "PracticeSpeed" + std::to_string(percent), box.transform(), kTopCentre,
                                      {-260 + 260.0f * static_cast<float>(i), -620}, {240, 110}, "sprites/button_wide",
                                      std::to_string(percent) + "%", 44);
        engine::Ref<PracticePicker> ref(&picker);
        b.onClick += [ref, speed] {
            if (PracticePicker* p = ref.get()) p->ChooseSpeed(speed);
        };
        clickSound(b);
        picker.speedButtons.emplace_back(&b);
    }

    label(rectObject(world, "Note", box.transform(), kTopCentre, {0, -740}, {880, 60}), "NOTHING IS KEPT FROM PRACTICE", 32);
    ui::Button& go = captionButton(world, "PracticeGo", box.transform(), kBottomCentre, {-200, 120}, {360, 130},
                                   "sprites/button_wide", "GO", 60);
    bind(go, picker, &PracticePicker::Go);
    clickSound(go);
    ui::Button& close = captionButton(world, "PracticeClose", box.transform(), kBottomCentre, {200, 120}, {360, 130},
                                      "sprites/button_wide", "CLOSE", 60);
    bind(close, picker, &PracticePicker::Close);
    clickSound(close);
    panel.setActive(false);
    return picker;
}

}  // namespace scenes
