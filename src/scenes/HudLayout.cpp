#include "scenes/HudLayout.h"

#include <string>
#include <tuple>

#include "ads/AdMediator.h"
#include "car/CoinChime.h"
#include "frontend/SettingsPanel.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"
#include "engine/Toggle.h"
#include "hud/LosePanel.h"
#include "hud/RunPowerBar.h"
#include "hud/ReleaseHistogram.h"
#include "hud/TimingHistogram.h"
#include "hud/ReleaseMarks.h"
#include "hud/TimingMarks.h"
#include "hud/UIManager.h"
#include "hud/WinPanel.h"
#include "music/SoundManager.h"
#include "music/SwitchSoundToggle.h"
#include "run/GameManager.h"
#include "scenes/EffectSounds.h"
#include "scenes/SettingsLayout.h"
#include "scenes/ShopLayout.h"
#include "frontend/PracticePicker.h"
#include "frontend/RunChoice.h"
#include "run/OffsetFollower.h"
#include "scenes/PracticePickerLayout.h"
#include "scenes/UiParts.h"

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

namespace scenes {

namespace {

using namespace hud_values;
using namespace ui_parts;

// Fn is a pointer to a GameManager method without arguments. The reference is copied into the
// handler and looked up at each press, so a press does nothing once the controller is gone.
template <class Fn>
void bind(ui::Button& b, engine::Ref<GameManager> gm, Fn fn) {
    b.onClick += [gm, fn] {
        if (GameManager* g = gm.get()) (g->*fn)();
    };
}

RunPowerBar& buildPowerBar(engine::World& world, engine::Transform& hud) {
    GameObject& barGo = rectObject(world, "RunPowerBar", hud, kTopCentre, {kBarLength / 2, kBarTop},
                                   {kBarLength, kBarHeight});
    auto& bar = barGo.addComponent<RunPowerBar>();
    bar.starActive = engine::Sprite("sprites/star_on");
    bar.starInactive = engine::Sprite("sprites/star_off");

    // The track: the bar's full length; the marker's x runs from 0 to its width.
    GameObject& track = rectObject(world, "Track", barGo.transform(), {0, 0.5f}, {-kBarLength / 2, 0},
                                   {kBarLength, kBarHeight});
    track.getComponent<engine::RectTransform>()->pivot = {0, 0.5f};
    track.getComponent<engine::RectTransform>()->setAnchoredPosition({0, 0});
    bar.powerBar = &progressFill(world, track);
    GameObject& marker = rectObject(world, "CarMarker", track.transform(), {0, 0.5f}, {0, 0}, {40, 40});
    picture(marker, "sprites/bar_car");
    bar.car = marker.getComponent<engine::RectTransform>();

    // Slots stand on the bar's own length and end at its right end (local x 0 of their parent).
    GameObject& slots = rectObject(world, "Stars", barGo.transform(), {1, 0.5f}, {0, 0}, {0, 0});
    for (int i = 0; i < kStarSlots; ++i) {
        GameObject& slot = rectObject(world, "Star" + std::to_string(i + 1), slots.transform(), kCentre, {0, 0},
                                      {kStarSlotSize, kStarSlotSize});
        bar.stars.emplace_back(&picture(slot, "sprites/star_off"));
        slot.setActive(false);  // the run controller places the slots once the road is built
    }
    return bar;
}

LosePanel& buildLosePanel(engine::World& world, engine::Transform& hud, engine::Ref<GameManager> gm,
                          TimingMarks& timing, ReleaseMarks& releases) {
    GameObject& panelGo = fullScreen(world, "LosePanel", hud);
    auto& shade = panelGo.addComponent<ui::Image>();  // stops presses reaching the road
    shade.color = kPanelShade;
    auto& panel = panelGo.addComponent<LosePanel>();
    panel.yellowStar = engine::Sprite("sprites/star_on");

    // The run's accuracy and combo over the level's name, the bests (or "NEW BEST") under them.
    panel.gradeText = &label(rectObject(world, "GradeText", panelGo.transform(), kCentre, {0, 700}, {900, 60}), "", 44);
    panel.bestText = &label(rectObject(world, "BestText", panelGo.transform(), kCentre, {0, 640}, {900, 50}), "", 36);
    GameObject& percent = rectObject(world, "Percent", panelGo.transform(), kCentre, {0, 420}, {600, 160});
    panel.pointText = &label(percent, "0%", 120);
    GameObject& best = rectObject(world, "HighScoreText", panelGo.transform(), kCentre, {0, 560}, {600, 80});
    panel.highScoreText = &label(best, "COMPLETED", 56);
    GameObject& result = rectObject(world, "ResultImage", panelGo.transform(), kCentre, {0, 180}, {520, 260});
    panel.resultImage = &picture(result, "sprites/result");
    panel.ribbonText = &label(rectObject(world, "RibbonText", result.transform(), kCentre, {0, -10}, {440, 70}), "", 40);

    GameObject& stars = rectObject(world, "StarsContent", panelGo.transform(), kCentre, {0, 0}, {480, 140});
    for (int i = 0; i < kStarSlots; ++i)
        picture(rectObject(world, "Star" + std::to_string(i + 1), stars.transform(), kCentre,
                           {(static_cast<float>(i) - 1) * 160, 0}, {130, 130}),
                "sprites/star_grey");
    panel.starsContent = &stars.transform();

    // The run's coin errors under the stars.
    GameObject& bars = rectObject(world, "TimingHistogram", panelGo.transform(), kCentre, {0, -135}, {420, 90});
    picture(bars, "", kHistogramBackdrop);
    GameObject& beat = rectObject(world, "OnTheBeat", bars.transform(), {0.5f, 0.5f}, {0, 0}, {140, 90});
    picture(beat, "", kHistogramBeatWindow);
    auto& histogram = panelGo.addComponent<TimingHistogram>();
    histogram.source = &timing;
    histogram.area = bars.getComponent<engine::RectTransform>();
    histogram.caption = &label(rectObject(world, "TimingCaption", panelGo.transform(), kCentre, {0, -210}, {700, 50}), "", 40);
    // The run's releases by grade under the coins' line.
    GameObject& releaseBars = rectObject(world, "ReleaseHistogram", panelGo.transform(), kCentre, {0, -300}, {420, 90});
    picture(releaseBars, "", kHistogramBackdrop);
    auto& releaseHistogram = panelGo.addComponent<ReleaseHistogram>();
    releaseHistogram.source = &releases;
    releaseHistogram.area = releaseBars.getComponent<engine::RectTransform>();
    releaseHistogram.caption =
        &label(rectObject(world, "ReleaseCaption", panelGo.transform(), kCentre, {0, -380}, {900, 50}), "", 36);

    ui::Button& revive = button(world, "ReviveButton", panelGo.transform(), kCentre, {0, -530}, {420, 150},
                                "sprites/button_revive");
    bind(revive, gm, &GameManager::ContinueGame);
    ui::Button& retry = button(world, "RetryButton", panelGo.transform(), kCentre, {-150, -730}, {220, 150},
                               "sprites/button_retry");
    bind(retry, gm, &GameManager::OnButtonRetry);
    ui::Button& home = button(world, "HomeButton", panelGo.transform(), kCentre, {150, -730}, {220, 150},
                              "sprites/button_home");
    bind(home, gm, &GameManager::OnButtonHome);
    for (ui::Button* b : {&revive, &retry, &home}) clickSound(*b);
    // A won run's way on, where a crashed run's revive stands (a won run has none).
    ui::Button& next = button(world, "NextButton", panelGo.transform(), kCentre, {0, -530}, {220, 150},
                              "sprites/button_next");
    bind(next, gm, &GameManager::OnButtonNext);
    clickSound(next);
    next.gameObject().setActive(false);
    panel.nextBtn = &next;
    // A level's run can be practised from here: the picker opens over the panel.
    ui::Button& practice = captionButton(world, "PracticeButton", panelGo.transform(), kCentre, {350, -530}, {250, 110},
                                         "sprites/button_wide", "PRACTICE", 44);
    practice.onClick += [&world] {
        if (PracticePicker* picker = PracticePicker::of(world)) picker->Open(RunChoice::of(world).currentLevel);
    };
    clickSound(practice);
    panel.practiceBtn = &practice;

    // The offset that follows the player: its question over the middle of the panel.
    GameObject& prompt = rectObject(world, "OffsetPrompt", panelGo.transform(), kCentre, {0, 60}, {980, 330});
    picture(prompt, "sprites/panel");
    panel.offsetPromptText =
        &label(rectObject(world, "OffsetPromptText", prompt.transform(), kTopCentre, {0, -80}, {900, 100}), "", 40);
    auto& follower = gm->gameObject().addComponent<OffsetFollower>();
    ui::Button& adjust = captionButton(world, "OffsetAdjustButton", prompt.transform(), kBottomCentre, {-200, 90},
                                       {340, 110}, "sprites/button_wide", "ADJUST", 48);
    ui_parts::bind(adjust, follower, &OffsetFollower::Adjust);
    ui::Button& keep = captionButton(world, "OffsetKeepButton", prompt.transform(), kBottomCentre, {200, 90},
                                     {340, 110}, "sprites/button_wide", "NOT NOW", 48);
    ui_parts::bind(keep, follower, &OffsetFollower::Dismiss);
    clickSound(adjust);
    clickSound(keep);
    prompt.setActive(false);
    panel.offsetPrompt = &prompt;
    panel.reviveBtn = &revive;
    panel.retryBtn = &retry;
    panel.homeBtn = &home;
    auto& jingle = panelGo.addComponent<ResultJingle>();
    for (auto [name, seconds, slot] : {std::tuple{"win", 1.8f, &jingle.won}, std::tuple{"lose", 1.6f, &jingle.lost}}) {
        auto& source = world.createObject(std::string(name) + "Jingle", &panelGo.transform()).addComponent<engine::AudioSource>();
        source.setClip(effectClip(world, name, seconds));
        *slot = &source;
    }
    panelGo.setActive(false);
    return panel;
}

WinPanel& buildWinPanel(engine::World& world, engine::Transform& hud, engine::Ref<GameManager> gm) {
    // Kept for a victory screen: no run opens it, every run ends on the lose panel.
    GameObject& panelGo = fullScreen(world, "WinPanel", hud);
    auto& shade = panelGo.addComponent<ui::Image>();
    shade.color = kPanelShade;
    auto& panel = panelGo.addComponent<WinPanel>();
    panel.victoryImage = &picture(rectObject(world, "Victory", panelGo.transform(), kCentre, {0, 420}, {700, 240}),
                                  "sprites/victory");
    panel.crowImage = &picture(rectObject(world, "Crown", panelGo.transform(), kCentre, {0, 660}, {200, 160}),
                               "sprites/crown");
    // The stars are handed over one by one here, whereas the lose panel gets only the parent of
    // its stars.
    for (int i = 0; i < kStarSlots; ++i)
        panel.stars.emplace_back(&picture(rectObject(world, "Star" + std::to_string(i + 1), panelGo.transform(), kCentre,
                                                     {(static_cast<float>(i) - 1) * 160, 120}, {130, 130}),
                                          "sprites/star_grey"));
    ui::Button& next = button(world, "NextButton", panelGo.transform(), kCentre, {150, -300}, {220, 150},
                              "sprites/button_next");
    bind(next, gm, &GameManager::OnButtonNext);
    ui::Button& home = button(world, "HomeButton", panelGo.transform(), kCentre, {-150, -300}, {220, 150},
                              "sprites/button_home");
    bind(home, gm, &GameManager::OnButtonHome);
    clickSound(next);
    clickSound(home);
    panel.nextBtn = &next;
    panel.homeBtn = &home;
    panelGo.setActive(false);
    return panel;
}

GameObject& buildPausePanel(engine::World& world, engine::Transform& hud, engine::Ref<GameManager> gm,
                            SwitchSoundToggle*& soundToggle) {
    GameObject& panelGo = fullScreen(world, "PausePanel", hud);
    auto& shade = panelGo.addComponent<ui::Image>();
    shade.color = kPanelShade;
    label(rectObject(world, "Title", panelGo.transform(), kCentre, {0, 400}, {600, 140}), "PAUSED", 110);
    ui::Button& resume = button(world, "ResumeButton", panelGo.transform(), kCentre, {0, 120}, {420, 150},
                                "sprites/button_play");
    bind(resume, gm, &GameManager::ResumeGame);
    // The home picture at its own proportions (stretched to the resume button's width it was squashed).
    ui::Button& home = button(world, "HomeButton", panelGo.transform(), kCentre, {0, -80}, {220, 150},
                              "sprites/button_home");
    bind(home, gm, &GameManager::OnButtonHome);
    clickSound(resume);
    clickSound(home);

    GameObject& sound = rectObject(world, "SoundToggle", panelGo.transform(), kCentre, {0, -280}, {150, 150});
    sound.addComponent<ui::Image>().sprite = engine::Sprite("sprites/sound_on");
    auto& toggle = sound.addComponent<ui::Toggle>();
    auto& switcher = sound.addComponent<SwitchSoundToggle>();
    switcher._toggle = &toggle;
    switcher.s_isOnSound = engine::Sprite("sprites/sound_on");
    switcher.s_noSound = engine::Sprite("sprites/sound_off");
    soundToggle = &switcher;
    panelGo.setActive(false);
    return panelGo;
}

}  // namespace

namespace {
void opensPanel(ui::Button& b, GameObject* panel) {
    if (!panel) return;
    b.onClick += [ref = engine::Ref<GameObject>(panel)] {
        if (GameObject* p = ref.get()) p->setActive(true);
    };
}
}  // namespace

HudObjects buildHud(engine::World& world, engine::Ref<GameManager> gm) {
    HudObjects out;
    GameObject& canvasGo = canvasRoot(world, "Canvas").gameObject();

    // The HUD fills the canvas; the flying star's (540, 960) is read from its lower left corner.
    GameObject& hudGo = fullScreen(world, "HUD", canvasGo.transform());
    engine::Transform& hud = hudGo.transform();
    auto& ui = hudGo.addComponent<UIManager>();
    out.ui = &ui;

    // The dimming overlay's parent is lifted out of the HUD when the car starts and removed 4 s later.
    GameObject& dimHolder = fullScreen(world, "DimHolder", hud);
    GameObject& dim = fullScreen(world, "OpacityScreen", dimHolder.transform());
    picture(dim, "", kDimming);
    ui.opacityScreen = &dim;

    GameObject& coins = rectObject(world, "Coins", hud, kTopLeft, {170, -90}, {260, 90});
    picture(rectObject(world, "CoinIcon", coins.transform(), {0, 0.5f}, {40, 0}, {70, 70}), "sprites/coin");
    ui.cointText = &label(rectObject(world, "CoinText", coins.transform(), kCentre, {40, 0}, {180, 90}), "0", 64);

    ui.runPower = &buildPowerBar(world, hud);
    GameObject& high = rectObject(world, "HighScore", hud, kTopCentre, {0, -90}, {500, 100});
    ui.highScore = &label(high, "0", 72);
    high.setActive(false);  // shown outside level mode
    ui.endlessScorePosition = {0, kEndlessScoreY};
    GameObject& line = rectObject(world, "EndlessLine", hud, kTopCentre, {0, kEndlessLineY}, {1000, 60});
    ui.endlessLine = &label(line, "", 40);
    line.setActive(false);  // shown in an endless run
    GameObject& badge = rectObject(world, "NewHighScore", hud, kTopCentre, {0, -200}, {360, 120});
    ui.newHighScoreImage = &picture(badge, "sprites/new_high_score");
    label(rectObject(world, "Text", badge.transform(), kCentre, {60, 0}, {210, 90}), "NEW BEST", 44);
    badge.setActive(false);

    // Above the car, on a dark pill: white on the pale road was hard to read, and it sat on the car.
    GameObject& tap = rectObject(world, "TapToStart", hud, kCentre, {0, -300}, {700, 260});
    picture(rectObject(world, "Hand", tap.transform(), kCentre, {0, 60}, {140, 140}), "sprites/hand");
    GameObject& tapText = rectObject(world, "Text", tap.transform(), kCentre, {0, -80}, {640, 110});
    picture(tapText, "", kPromptBacking);
    label(tapText, "TAP TO START", 72);
    ui.tapStart_go = &tap;
    GameObject& again = rectObject(world, "TapToGoAfterRevive", hud, kCentre, {0, -520}, {700, 120});
    label(again, "TAP TO GO", 72);
    again.setActive(false);
    ui.tapToGoAfterRevive = &again;

    GameObject& practice = rectObject(world, "PracticeText", hud, kTopCentre, {0, -200}, {700, 90});
    ui.practiceText = &label(practice, "PRACTICE", 60);
    practice.setActive(false);  // shown in a practice run

    // The resume count-in's number, big over the road.
    GameObject& countIn = rectObject(world, "CountIn", hud, kCentre, {0, 250}, {340, 340});
    picture(countIn, "", kTimingMarkBacking);  // dark, so the number reads over a light road
    ui.countInText = &label(rectObject(world, "Number", countIn.transform(), kCentre, {0, 0}, {340, 340}), "", 280);
    ui.countIn = &countIn;
    countIn.setActive(false);

    GameObject& checkPoint = rectObject(world, "CheckPointText", hud, kCentre, {0, 200}, {700, 120});
    ui.checkPointText = &label(checkPoint, "CHECKPOINT", 80);
    ui.checkPointText->color.a = 0;
    auto& chime = checkPoint.addComponent<FadeInSound>();
    chime.label = ui.checkPointText;
    chime.sound = &checkPoint.addComponent<engine::AudioSource>();
    chime.sound->setClip(effectClip(world, "checkpoint", 0.6f));

    // Side buttons: at the same anchored x, slid in by the HUD when the scene opens.
    const Vector2 side{kSideButtonSize, kSideButtonSize};
    ui::Button& shop = button(world, "ShopButton", hud, {0, 0.5f}, {kSideButtonX, kShopButtonY}, side, "sprites/shop");
    ui::Button& noAd = button(world, "NoAdButton", hud, {0, 0.5f}, {kSideButtonX, kNoAdButtonY}, side, "sprites/no_ads");
    ui::Button& setting = button(world, "SettingButton", hud, {0, 0.5f}, {kSideButtonX, kSettingButtonY}, side,
                                 "sprites/setting");
    // No-ads: interstitials off for good, and the button has done its work.
    noAd.onClick += [&world, button = engine::Ref<GameObject>(&noAd.gameObject())] {
        AdMediator::Instance(world).TurnInterstitialsOff();
        if (GameObject* go = button.get()) go->setActive(false);
    };
    if (AdMediator::Instance(world).interstitialsOff()) noAd.gameObject().setActive(false);
    for (ui::Button* b : {&shop, &noAd, &setting}) clickSound(*b);
    ui.b_openShop = &shop;
    ui.b_noAd = &noAd;
    ui.b_setting = &setting.gameObject();

    ui::Button& pause = button(world, "PauseButton", hud, kTopRight, {-100, -100}, {130, 130}, "sprites/pause");
    bind(pause, gm, &GameManager::PauseGame);
    clickSound(pause);

    out.pausePanel = &buildPausePanel(world, hud, gm, out.soundToggle);
    ui::Button& pauseSettings = captionButton(world, "PauseSettingsButton", out.pausePanel->transform(), kCentre,
                                              {0, -480}, {440, 130}, "sprites/button_wide", "SETTINGS", 52);
    clickSound(pauseSettings);
    ui.pausePanel = out.pausePanel;
    // Early and late marks pop up under the progress bar and rise as they fade.
    auto& timing = hudGo.addComponent<TimingMarks>();
    timing.markParent = &hud;
    timing.markTemplate = [](GameObject& go) {
        go.setName("TimingMark");
        auto& rect = go.addComponent<engine::RectTransform>();
        rect.anchorMin = rect.anchorMax = kTopCentre;
        rect.sizeDelta = {360, 76};
        rect.setAnchoredPosition({0, kTimingMarkY});
        picture(go, "", kTimingMarkBacking);  // a dark pill keeps the mark readable over the road
        label(go, "", 52);
    };
    out.timingMarks = &timing;
    // Each release's grade at the car.
    auto& grades = hudGo.addComponent<ReleaseMarks>();
    grades.markParent = &hud;
    grades.markTemplate = [](GameObject& go) {
        go.setName("ReleaseMark");
        auto& rect = go.addComponent<engine::RectTransform>();
        rect.anchorMin = rect.anchorMax = kBottomLeft;
        rect.sizeDelta = {300, 76};
        picture(go, "", kTimingMarkBacking);
        label(go, "", 52);
    };
    out.losePanel = &buildLosePanel(world, hud, gm, timing, grades);
    ui._losePanel = out.losePanel;
    out.winPanel = &buildWinPanel(world, hud, gm);
    buildPracticePicker(world, hud);

    ui.starTemplate = [](GameObject& go) {
        go.setName("FlyingStar");
        auto& rect = go.addComponent<engine::RectTransform>();
        rect.anchorMin = rect.anchorMax = kBottomLeft;
        rect.sizeDelta = {kFlyingStarSize, kFlyingStarSize};
        picture(go, "sprites/star_on");
    };

    // The car shop over the level waiting for its start (the side buttons show only then): the
    // menu's own panel, so a car bought or chosen here is the menu's too. Its full-screen backing
    // keeps the presses off the road.
    ShopObjects carShop = buildShopPanel(world, hud);
    opensPanel(shop, carShop.panel);

    // The settings over the paused run; closed, the pause panel is still there to resume from.
    SettingsObjects settings = buildSettingsPanel(world, hud);
    engine::Ref<SettingsPanel> settingsRef(settings.settings);
    setting.onClick += [gm, settingsRef] {
        if (GameManager* g = gm.get()) g->PauseGame();
        if (SettingsPanel* p = settingsRef.get()) p->Open();
    };
    bind(pauseSettings, *settings.settings, &SettingsPanel::Open);
    // What the run has read already follows the panel.
    settings.settings->changed.add(*settings.settings, [&world, marks = engine::Ref<TimingMarks>(&timing)](const std::string& key) {
        if (key == "hud.timingMarks") {
            if (TimingMarks* m = marks.get()) m->showMarks = world.settings().getBool(key);
        } else if (key == "audio.coinSound") {
            for (CoinChime* chime : world.findObjectsOfType<CoinChime>(true)) chime->setOn(world.settings().getBool(key));
        }
    });

    // Covers everything until the side buttons have slid in.
    GameObject& block = fullScreen(world, "ScreenBlock", hud);
    block.addComponent<ui::Image>().color = engine::Color::clear();
    ui.screenBlock = &block;
    return out;
}

}  // namespace scenes
