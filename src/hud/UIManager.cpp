/*
 * Runs the in-game screen: the start buttons and tap prompt, the score and coin labels, the
 * progress bar, the pause and result panels, and the star and checkpoint animations. onCreate
 * makes it reachable through UIManager::of and connects the car's events and the tween handlers;
 * onStart sets the labels for the play type and slides the buttons in, and the car's start slides
 * them out. The other methods are calls from the game that pass values to labels or panels. Most
 * references are optional, and a missing one skips its part.
 */
#include "hud/UIManager.h"

#include <cmath>
#include <string>

#include "ads/GameAnalytics.h"
#include "car/CarEvents.h"
#include "common/WorldInstance.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "hud/LosePanel.h"
#include "hud/RunPowerBar.h"
#include "frontend/RunChoice.h"
#include "common/TagsAndKeys.h"

namespace {
void setAnchoredX(engine::Ref<engine::RectTransform> rect, float x) {
    if (auto* r = rect.get()) r->setAnchoredPosition({x, r->anchoredPosition().y});
}
engine::Ref<engine::RectTransform> rectOf(engine::GameObject* go) {
    if (!go) return {};
    return engine::Ref<engine::RectTransform>(go->getComponent<engine::RectTransform>());
}
// An empty ref gives null, which rectOf accepts in turn, so the two can be chained without checks
// between them.
template <class C>
engine::GameObject* objectOf(const engine::Ref<C>& ref) {
    auto* c = ref.get();
    return c ? &c->gameObject() : nullptr;
}
}  // namespace

UIManager* UIManager::of(const engine::World& world) { return WorldInstance<UIManager>::in(world); }

void UIManager::onCreate() {
    WorldInstance<UIManager>::serve(gameObject().world(), this);
    CarEvents& car = CarEvents::of(gameObject().world());
    car.checkPointReached.add(*this, [this] { ShowCheckPointText(); });
    car.started.add(*this, [this] { WhenStart(); });
    using Slide = std::function<void(engine::Vector2)>;
    // MoveTween and MoveTapToStart name their target by these strings, and the tween's values come
    // back through the handler registered under the same name. They must be registered before
    // onStart begins the first slide.
    engine::registerTweenHandler(*this, SETTING_BUTTON_SHOW, Slide([this](engine::Vector2 v) { SettingButton(v); }));
    engine::registerTweenHandler(*this, OTHER_BUTTON_SHOW, Slide([this](engine::Vector2 v) { OthersButton(v); }));
    engine::registerTweenHandler(*this, TAP_TO_START_COLOR,
                                 std::function<void(engine::Color)>([this](engine::Color c) { TapToStartColor(c); }));
}

void UIManager::onStart() {
    if (auto* label = practiceText.get()) {
        const RunChoice& choice = RunChoice::of(gameObject().world());
        label->gameObject().setActive(choice.practice);
        // A speed of 0.75 reads "PRACTICE 75%".
        label->text = "PRACTICE " + std::to_string(static_cast<int>(std::lround(choice.practiceSpeed * 100))) + "%";
    }
    const PlayType mode = RunChoice::of(gameObject().world()).playType;
    if (mode != PlayType::level) {
        // An endless run keeps the bar for its stars; the score goes under it.
        if (auto* bar = runPower.get(); bar && mode != PlayType::endless) bar->gameObject().setActive(false);
        if (auto* label = highScore.get()) {
            label->gameObject().setActive(true);
            // The label opens with the stored high score; SetPointText later writes the run's
            // points over it.
            label->text = std::to_string(world().preferences().getInt(TagsAndKeys::HIGH_SCORE));
            if (mode == PlayType::endless)
                if (auto* r = label->gameObject().getComponent<engine::RectTransform>()) r->setAnchoredPosition(endlessScorePosition);
        }
        if (auto* line = endlessLine.get(); line && mode == PlayType::endless) {
            line->gameObject().setActive(true);
            // The line is made active first because SetEndlessLine ignores an inactive label. An
            // accuracy of -1 means none yet and leaves the percentage out.
            SetEndlessLine(0, -1, static_cast<int>(world().preferences().getInt(TagsAndKeys::HIGH_SCORE)));
        }
    }
    // The shop button's resting place is the origin for every slide, so it is read before the
    // first one moves it.
    if (auto* r = rectOf(objectOf(b_openShop)).get()) originVec = r->anchoredPosition();
    startRoutine(ShowAllButton());
}

// The settings button leads and the shop and no-ad buttons follow 0.25 s later. The screen block
// is lifted only after a further timeFinishLoading seconds.
engine::Routine UIManager::ShowAllButton() {
    MoveTween(originVec, {originVec.x + d_transform + 10, originVec.y}, SETTING_BUTTON_SHOW);
    co_await engine::Wait(0.25f);
    MoveTween(originVec, {originVec.x + d_transform, originVec.y}, OTHER_BUTTON_SHOW);
    co_await engine::Wait(timeFinishLoading);
    if (auto* block = screenBlock.get()) block->setActive(false);
}

engine::Routine UIManager::HideAllButton() {
    MoveTween(originVec, {originVec.x - d_transform, originVec.y}, OTHER_BUTTON_SHOW);
    co_await engine::Wait(0.25f);
    MoveTween(originVec, {originVec.x - d_transform, originVec.y}, SETTING_BUTTON_SHOW);
    // The second slide starts at 0.25 s and takes 0.5 s, so this wait lets it finish before the
    // objects are turned off at 0.75 s.
    co_await engine::Wait(0.5f);
    if (auto* go = tapStart_go.get()) go->setActive(false);
    if (auto* go = objectOf(b_openShop)) go->setActive(false);
    if (auto* go = objectOf(b_noAd)) go->setActive(false);
    if (auto* go = b_setting.get()) go->setActive(false);
}

// Takes a ref because the object may be destroyed during the wait.
engine::Routine UIManager::HideObjectIn(engine::Ref<engine::GameObject> obj, float time) {
    co_await engine::Wait(time);
    if (auto* go = obj.get()) go->setActive(false);
}

void UIManager::MoveTween(engine::Vector2 from, engine::Vector2 to, const char* className) {
    engine::tweens().valueByName(*this, className, from, to, 0.5f).ease(engine::Ease::Linear);
}

void UIManager::MoveTapToStart() {
    engine::tweens()
        .valueByName(*this, TAP_TO_START_COLOR, engine::Color{1, 1, 1, 1}, engine::Color{1, 1, 1, 0}, 0.5f)
        .ease(engine::Ease::Linear);
}

void UIManager::SettingButton(engine::Vector2 value) {
    setAnchoredX(rectOf(b_setting.get()), value.x);
}

void UIManager::OthersButton(engine::Vector2 value) {
    setAnchoredX(rectOf(objectOf(b_openShop)), value.x);
    setAnchoredX(rectOf(objectOf(b_noAd)), value.x);
}

void UIManager::TapToStartColor(engine::Color value) {
    auto* go = tapStart_go.get();
    if (!go) return;
    // Replaces the whole colour, not just the alpha, so all images and labels under the prompt
    // turn white as they fade.
    for (auto* image : go->getComponentsInChildren<engine::ui::Image>()) image->color = value;
    for (auto* label : go->getComponentsInChildren<engine::ui::TextLabel>()) label->color = value;
}

void UIManager::SetCoinText(int coin) {
    if (auto* label = cointText.get()) label->text = std::to_string(coin);
}

void UIManager::SetPointText(int point) {
    // The points label is the endless mode's (level mode shows the progress bar instead).
    auto* label = highScore.get();
    if (label && label->gameObject().activeSelf()) label->text = std::to_string(point);
}

// For example 12 coins, accuracy 96.3 and best 40 give "12 COINS   96%   BEST 40".
void UIManager::SetEndlessLine(int coins, double accuracy, int best) {
    auto* label = endlessLine.get();
    if (!label || !label->gameObject().activeSelf()) return;
    const std::string graded = accuracy < 0 ? "" : std::to_string(static_cast<int>(std::lround(accuracy))) + "%   ";
    label->text = std::to_string(coins) + " COINS   " + graded + "BEST " + std::to_string(best);
}

void UIManager::SetRunPowerBar(float percent) {
    if (auto* bar = runPower.get()) bar->SetRunPowerBar(percent);
}

// Returns the share last set, not the eased fill on screen, which may still lag behind it.
float UIManager::GetRunPowerBar() {
    auto* bar = runPower.get();
    return bar ? bar->powerBarTarget : 0.0f;
}

void UIManager::SetStarGet(int star, float time) {
    if (auto* bar = runPower.get()) bar->SetStarGet(star, time);
}

void UIManager::ActivePausePanel(bool active) {
    if (auto* go = pausePanel.get()) go->setActive(active);
    // A prompt to tap would show through the panel's gaps, and a tap there is the panel's.
    if (active) {
        for (engine::Ref<engine::GameObject> prompt : {tapStart_go, tapToGoAfterRevive}) {
            // Only prompts showing now are hidden and remembered, so closing the panel brings back
            // just those. Calling this twice with true adds nothing, since they are already
            // inactive.
            if (auto* go = prompt.get(); go && go->activeSelf()) {
                go->setActive(false);
                hiddenByPause_.push_back(prompt);
            }
        }
        return;
    }
    for (auto& prompt : hiddenByPause_)
        if (auto* go = prompt.get()) go->setActive(true);
    hiddenByPause_.clear();
}

void UIManager::ShowCountIn(int number) {
    auto* label = countInText.get();
    if (!label) return;
    // The optional countIn object is switched as a whole when set; otherwise just the label. A
    // number of 0 or less hides it.
    engine::GameObject* shown = countIn ? countIn.get() : &label->gameObject();
    shown->setActive(number > 0);
    if (number > 0) label->text = std::to_string(number);
}

void UIManager::EnableLosePanel() {
    if (auto* go = objectOf(_losePanel)) go->setActive(true);
    // The checkpoint label still fading would show through the panel's shade.
    if (auto* label = checkPointText.get()) {
        // The tweens go first, or a running fade would write its own alpha over the 0.
        engine::tweens().killAll(label->gameObject());
        label->color.a = 0;
    }
}

void UIManager::SetPercentFinish(int percent) {
    engine::log::info("percent " + std::to_string(percent));
    auto* panel = _losePanel.get();
    if (!panel) return;
    if (auto* label = panel->pointText.get()) label->text = std::to_string(percent) + "%";
}

void UIManager::SetResult(const RunEnd& end) {
    // Goes before ShowResult so that whatever the panel writes to the same label stands.
    SetPercentFinish(end.percent);
    if (auto* panel = _losePanel.get()) panel->ShowResult(end);
}

void UIManager::WhenStart() {
    // Read again because the show slide may have moved the button, or still be moving it; hiding
    // then starts from where it is.
    if (auto* r = rectOf(objectOf(b_openShop)).get()) originVec = r->anchoredPosition();
    // Must come before the hiding begins, since it would stop the new slides and the prompt's fade
    // as well.
    engine::tweens().killAll(*this);
    startRoutine(HideAllButton());
    MoveTapToStart();
    if (auto* go = tapToGoAfterRevive.get()) go->setActive(false);
    auto* overlay = opacityScreen.get();
    engine::Transform* overlayParent = overlay ? overlay->transform().parent() : nullptr;
    if (overlay) overlay->setActive(false);
    if (overlayParent) {
        // The overlay goes at once, but its parent stays up for 4 s, moved out to be a sibling of
        // this object.
        startRoutine(HideObjectIn(engine::Ref<engine::GameObject>(&overlayParent->gameObject()), 4));
        overlayParent->setParent(transform().parent());
    }
    GameAnalytics::Instance(gameObject().world()).LogEvent("game_start");
}

// Flies a star to the next slot in two equal halves: with timeDelay 1 it grows to double size on
// its way to the middle in 0.5 s, then shrinks into the slot in the next 0.5 s. Call it before
// SetStarGet for the same star, because that call advances which slot is next. The first argument
// is ignored.
void UIManager::StarAnimation(engine::Vector2, float timeDelay) {
    auto* bar = runPower.get();
    engine::Transform* slot = bar ? bar->GetNextStarTransform() : nullptr;
    if (!slot || !starTemplate) return;
    // Taken once at the start: a slot that moves during the flight is not followed.
    const engine::Vector3 slotPos = slot->position();
    const float h = timeDelay * 0.5f;
    auto& star = world().instantiate(starTemplate, &transform());
    if (auto* r = star.getComponent<engine::RectTransform>()) r->setAnchoredPosition({540, 960});
    auto& t = star.transform();
    // A point 300 pixels above the screen's centre: (540, 1260) on a 1080 by 1920 screen.
    const engine::Vector3 middle(static_cast<float>(engine::Screen::width() / 2),
                                 static_cast<float>(engine::Screen::height() / 2 + 300), t.position().z);
    engine::tweens().scale(t, engine::Vector3(2, 2, 2), h);
    engine::tweens().move(t, middle, h);
    engine::tweens().scale(t, engine::Vector3(0.46875f, 0.46875f, 0.46875f), h).delay(h).ease(engine::Ease::InOutQuad);
    engine::Ref<engine::GameObject> starRef(&star);
    engine::tweens().move(t, slotPos, h).delay(h).onComplete([starRef] {
        if (auto* go = starRef.get()) go->world().destroy(*go);
    });
}

void UIManager::ShowCheckPointText() {
    auto* label = checkPointText.get();
    if (!label) return;
    // Not over the result panel (the finish line is the run's last flag).
    if (auto* panel = objectOf(_losePanel); panel && panel->activeInHierarchy()) return;
    auto& t = label->transform();
    t.setLocalPosition(engine::Vector3(0, 200, 0));
    // A checkpoint reached while the last label is still animating restarts it, instead of two
    // sets of tweens pulling at the same label.
    engine::tweens().killAll(label->gameObject());
    engine::tweens().alpha(*label, 1, 0.2f);
    engine::tweens().scale(t, engine::Vector3(1.2f, 1.2f, 1.2f), 0.1f);
    engine::tweens().moveLocalY(t, 300, 1.4f);
    // The label appears over 0.2 s, with its scale swelling to 1.2 and back in that time, and
    // rises until 1.4 s. This fade runs from 1.2 s to 1.7 s, so it outlasts the rise.
    engine::tweens().alpha(*label, 0, 0.5f).delay(1.2f);
    engine::tweens().scale(t, engine::Vector3(1, 1, 1), 0.1f).delay(0.1f);
}

void UIManager::ShowNewHighScore() {
    if (newHighScoreImage) newHighScoreImage->gameObject().setActive(true);
}

void UIManager::ShowTapToGoAfterRevive() {
    if (auto* prompt = tapToGoAfterRevive.get()) prompt->setActive(true);
}
