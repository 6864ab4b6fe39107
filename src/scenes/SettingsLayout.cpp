/*
 * Builds the settings panel and the calibration panel under one canvas, wires their buttons and
 * returns both hidden. A table of rows drives the settings: each entry becomes a caption with its
 * controls and is registered with the panel. Presses reach the panel through the setting's key,
 * not through the row. The calibration is a separate full-screen object beside the settings, and
 * it has to exist before the Calibrate button can be bound to it.
 */
#include "scenes/SettingsLayout.h"

#include <string>
#include <tuple>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/RectTransform.h"
#include "common/PlayAssist.h"
#include "frontend/SettingsPanel.h"
#include "music/CalibrationPanel.h"
#include "music/OffsetCalibration.h"
#include "scenes/UiParts.h"

using engine::GameObject;
namespace ui = engine::ui;

namespace scenes {

using namespace ui_parts;
using namespace settings_values;

namespace {

using Kind = SettingsPanel::Kind;

struct RowDef {
    const char* name;     // object names: <name>Row, <name>Flip / <name>Down, <name>Up
    const char* caption;  // what the player reads
    // Chooses the controls: Sound and Switch get one flip button, the other kinds a value between
    // a minus and a plus button.
    Kind kind;
    const char* key;
};

// The click source, the tap counter and the view all sit on the full-screen object itself, so
// switching that one object on or off takes them all along.
CalibrationPanel& buildCalibration(engine::World& world, engine::Transform& canvas) {
    GameObject& calibration = fullScreen(world, "CalibrationPanel", canvas);
    calibration.addComponent<ui::Image>().color = {0, 0, 0, 0.85f};  // the whole screen takes the taps
    GameObject& box = rectObject(world, "Box", calibration.transform(), kCentre, {0, 0}, {900, 700});
    picture(box, "sprites/panel");
    label(rectObject(world, "Title", box.transform(), kTopCentre, {0, -90}, {820, 100}), kCalibrateTitleText, 60);
    // Added after the calibration so that it shows each frame's tap in that frame.
    auto& offsetCalibration = calibration.addComponent<OffsetCalibration>();
    offsetCalibration.clicks = &calibration.addComponent<engine::AudioSource>();
    // At 120 beats a minute a click falls every 0.5 seconds, so 16 taps, one to a click, take
    // about 8 seconds.
    offsetCalibration.tapsWanted = kCalibrateTaps;
    offsetCalibration.bpm = kCalibrateBpm;
    auto& view = calibration.addComponent<CalibrationPanel>();
    view.panel = &calibration;
    view.progressText = &label(rectObject(world, "Progress", box.transform(), kCentre, {0, 60}, {820, 110}), "", 80);
    view.resultText = &label(rectObject(world, "Result", box.transform(), kCentre, {0, -70}, {820, 80}), "", 44);
    view.calibration = &offsetCalibration;
    ui::Button& close = captionButton(world, "CalibrationCloseButton", box.transform(), kBottomCentre, {0, 100},
                                      {340, 120}, "sprites/button_wide", "CLOSE", 56);
    bind(close, view, &CalibrationPanel::Close);
    clickSound(close);
    calibration.setActive(false);
    return view;
}

}  // namespace

SettingsObjects buildSettingsPanel(engine::World& world, engine::Transform& canvas) {
    GameObject& panelGo = fullScreen(world, "SettingsPanel", canvas);
    panelGo.addComponent<ui::Image>().color = {0, 0, 0, 0.8f};  // dims what is behind and takes its presses
    auto& panel = panelGo.addComponent<SettingsPanel>();
    panel.panel = &panelGo;

    // The order here is the order on the screen, top to bottom. Offset must stay fourth, since the
    // Calibrate button's place is worked out from that.
    const std::vector<RowDef> rowDefs = {
        {"Sound", "SOUND", Kind::Sound, SettingsPanel::kSoundKey},
        {"Music", "MUSIC", Kind::Volume, "audio.musicVolume"},
        {"Effects", "EFFECTS", Kind::Volume, "audio.effectsVolume"},
        {"Offset", "AUDIO OFFSET", Kind::OffsetMs, "audio.offsetMs"},
        {"TimingMarks", "TIMING MARKS", Kind::Switch, "hud.timingMarks"},
        {"CoinSound", "COIN SOUND", Kind::Switch, "audio.coinSound"},
        {"Assist", "ASSIST", Kind::Switch, play_assist::kSetting},
        {"ReducedMotion", "REDUCED MOTION", Kind::Switch, "ui.reducedMotion"},
        {"TextSize", "TEXT SIZE", Kind::TextScale, "ui.textScale"},
    };

    // Nine rows and the button's make 10, so the box is 200 + 10 * 128 + 190 = 1670 high, with 200
    // for the title and 190 for the close button.
    const float rows = static_cast<float>(rowDefs.size()) + 1;  // and the Calibrate button's row
    const float boxHeight = 200 + rows * kRowHeight + 190;
    GameObject& box = rectObject(world, "Box", panelGo.transform(), kCentre, {0, 0}, {1000, boxHeight});
    picture(box, "sprites/panel");
    label(rectObject(world, "Title", box.transform(), kTopCentre, {0, -100}, {900, 110}), "SETTINGS", 88);

    // The middle of the current row, counted down from the box's top edge. The first is at -200 -
    // 64 = -264 and the last at -1416, so the rows end at -1480 and leave the 190 below free.
    float y = -200 - kRowHeight / 2;
    for (const RowDef& def : rowDefs) {
        GameObject& row = rectObject(world, std::string(def.name) + "Row", box.transform(), kTopCentre, {0, y},
                                     {920, kRowHeight});
        auto& caption = label(rectObject(world, "Caption", row.transform(), {0, 0.5f}, {220, 0}, {440, 90}),
                              def.caption, 48);
        caption.alignment = ui::TextAlignment::Left;
        SettingsPanel::Row r;
        r.kind = def.kind;
        r.key = def.kind == Kind::Sound ? "" : def.key;
        // The callbacks capture this string by value, because they outlive the loop and the table,
        // which is gone when the function returns.
        const std::string key = def.key;
        if (def.kind == Kind::Sound || def.kind == Kind::Switch) {
            ui::Button& flip = captionButton(world, std::string(def.name) + "Flip", row.transform(), {1, 0.5f},
                                             {-150, 0}, {260, 100}, "sprites/button_wide", "", 48);
            // The caption is taken to be the button's first child, so captionButton must keep it
            // there. It starts empty, and r.value gives the panel access to it.
            r.value = flip.transform().child(0)->gameObject().getComponent<ui::TextLabel>();
            // The reference is looked up at each press, so a press after the panel is gone does
            // nothing.
            flip.onClick += [ref = engine::Ref<SettingsPanel>(&panel), key] {
                if (SettingsPanel* p = ref.get()) p->Flip(key);
            };
            clickSound(flip);
        } else {
            r.value = &label(rectObject(world, "Value", row.transform(), {1, 0.5f}, {-240, 0}, {200, 90}), "", 48);
            // The value's centre, 240 from the right edge, lies midway between the buttons at 420
            // and 60. They pass -1 or 1; how far that moves the setting is up to Step.
            for (auto [suffix, x, direction] : {std::tuple{"Down", -420.0f, -1}, std::tuple{"Up", -60.0f, 1}}) {
                ui::Button& b = captionButton(world, std::string(def.name) + suffix, row.transform(), {1, 0.5f},
                                              {x, 0}, {110, 100}, "sprites/button_wide", direction < 0 ? "-" : "+", 60);
                // A copy, not the binding: clang (the fuzz build) cannot capture a structured binding.
                b.onClick += [ref = engine::Ref<SettingsPanel>(&panel), key, step = direction] {
                    if (SettingsPanel* p = ref.get()) p->Step(key, step);
                };
                clickSound(b);
            }
        }
        // The row is copied into the panel, so r.value must be set by now; both branches do it.
        panel.rows.push_back(r);
        y -= kRowHeight;
        if (def.kind == Kind::OffsetMs) y -= kRowHeight;  // the Calibrate button under it
    }

    ui::Button& close = captionButton(world, "SettingsCloseButton", box.transform(), kBottomCentre, {0, 110},
                                      {420, 130}, "sprites/button_wide", "CLOSE", 56);
    bind(close, panel, &SettingsPanel::Close);
    clickSound(close);
    panelGo.setActive(false);

    // Above the settings: the calibration opens from them.
    CalibrationPanel& calibration = buildCalibration(world, canvas);
    // One row below Offset: -264 - 4 * 128 = -776, the gap the loop left between Offset at -648
    // and Timing Marks at -904. Moving Offset in the table means changing the 4.
    const float offsetRowY = -200 - kRowHeight / 2 - 4 * kRowHeight;
    ui::Button& calibrate = captionButton(world, "CalibrateButton", box.transform(), kTopCentre, {140, offsetRowY},
                                          {560, 104}, "sprites/button_wide", "CALIBRATE", 48);
    bind(calibrate, calibration, &CalibrationPanel::Open);
    clickSound(calibrate);
    return {&panel, &calibration};
}

}  // namespace scenes
