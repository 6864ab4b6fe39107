/*
 * Drives one step counter through two bends, fed by pointer input, by the CarTutorial it adds to
 * the car and by a short delay. A sighted anchor takes step 0 to 1, a hold 1 to 2, the heading
 * window 2 to 3 and a release 3 to 4; the second bend repeats this from 4 to 8. Letting go at 2 or
 * 6 steps back by one. Car speed, prompt text and permitted input change along with the step, so a
 * new transition has to set them together.
 */
#include "tutorial/TutorialManager.h"

#include <string>

#include "ads/GameAnalytics.h"
#include "car/CameraFollow.h"
#include "car/CarEvents.h"
#include "car/PlayerMovement.h"
#include "common/ReducedMotion.h"
#include "common/WorldInstance.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rigidbody2D.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "frontend/TransitionScene.h"
#include "music/SoundManager.h"
#include "track/TrackSeams.h"
#include "tutorial/CarTutorial.h"

TutorialManager* TutorialManager::of(const engine::World& world) { return WorldInstance<TutorialManager>::in(world); }

void TutorialManager::onCreate() {
    WorldInstance<TutorialManager>::serve(gameObject().world(), this);
    CarCoaching::of(gameObject().world()).lead(*this);
    CarEvents::of(gameObject().world()).crashed.add(*this, [this] { LoadTutorialScene(); });
    // The seams capture a Ref and test it on each call, so they do not depend on a raw pointer to
    // this controller.
    engine::Ref<TutorialManager> self(this);
    TrackSeams& seams = TrackSeams::of(gameObject().world());
    seams.tutorialExists = [self] { return static_cast<bool>(self); };
    seams.endTutorial = [self] {
        if (self) self->EndTutorial();
    };
}

InputType TutorialManager::inputType() const { return CarCoaching::of(gameObject().world()).input; }

void TutorialManager::onDestroy() {
    WorldInstance<TutorialManager>::release(gameObject().world(), this);
    CarCoaching::of(gameObject().world()).release(*this);
    TrackSeams& seams = TrackSeams::of(gameObject().world());
    seams.tutorialExists = nullptr;
    seams.endTutorial = nullptr;
}

void TutorialManager::onStart() {
    if (PlayerMovement* car = carMove.get()) {
        carTutorial = &car->gameObject().addComponent<CarTutorial>();
        // The search is off by default, and step 0 can only be left through a sighting.
        carTutorial->detectDrift = true;
    }
    if (auto* label = tutorialText.get(); label && !reduced_motion::on(world()))
        engine::tweens().scale(label->transform(), 1.1f, 0.5f).loops(-1, engine::LoopType::PingPong);
    if (SoundManager* sound = SoundManager::of(gameObject().world())) sound->PlaySongAtLevel(1, false);
}

void TutorialManager::onUpdate() {
    // False from a bend's release until the anchor sighting at step 4, so pointer input is ignored
    // in between. After the second release nothing sets it again.
    if (!continueTutorial) return;
    if (engine::Input::pointerDown() && !firstTouched) {
        if (auto* prompt = tapToStartObj.get()) prompt->setActive(false);
        firstTouched = true;
    }
    if (engine::Input::pointerHeld()) {
        // HoldAction raises the step at once, so a pointer held over many frames adds the action a
        // single time. A pointer already down when step 1 begins counts as the hold.
        if (step == 1) {
            HoldAction();
            if (CarTutorial* car = carTutorial.get()) {
                engine::Ref<TutorialManager> self(this);
                car->finishStepOneAction.add([self] {
                    if (auto* t = self.get()) t->WindowAction();
                });
            }
        }
        if (step == 5) {
            HoldAction();
            if (CarTutorial* car = carTutorial.get()) {
                engine::Ref<TutorialManager> self(this);
                car->finishStepFiveAction.add([self] {
                    if (auto* t = self.get()) t->WindowAction();
                });
            }
        }
    }
    if (engine::Input::pointerUp()) {
        // ReleaseAfterBend leaves the step unchanged until its delay has passed, so the checks
        // after it cannot match in the same frame.
        if (step == 3) ReleaseAfterBend({1, 0}, 3, "passed_tutorial_1");
        if (step == 7) ReleaseAfterBend({0, 1}, 4, "passed_tutorial_2");
        if (step == 2 || step == 6) ReleaseTooEarly();
    }
}

void TutorialManager::HoldAction() {
    HideTutorialText();
    CarNormalSpeed();
    ++step;
    // Frees the body again if an earlier release had frozen it.
    SetCarKinematic(false);
}

// Runs from CarTutorial when the heading enters the exit window, taking step 2 to 3 or 6 to 7.
// From then on a release counts as finishing the bend.
void TutorialManager::WindowAction() {
    ShowTutorialText(RELEASE_TOUCH);
    CarCoaching::of(gameObject().world()).input = InputType::endDrag;
    CarSlowSpeed();
    ++step;
    if (CarTutorial* car = carTutorial.get()) car->detectDrift = false;
}

void TutorialManager::ReleaseAfterBend(engine::Vector2 direction, float detectDistance, const char* event) {
    HideTutorialText();
    CarNormalSpeed();
    continueTutorial = false;
    // Still endDrag here, so the car's own release runs inside SetDirection.
    if (PlayerMovement* car = carMove.get()) car->SetDirection(direction);
    CarCoaching::of(gameObject().world()).input = InputType::none;
    if (auto* block = screenBlock.get()) block->setActive(true);
    engine::Ref<TutorialManager> self(this);
    // The step rises before the search restarts, and the order matters: CarTutorial records an
    // anchor as seen even when DetectDriftPoint ignores it, so a sighting while the step is still
    // 3 would be lost and the second bend would never begin.
    DependAction(0.1f, [self, detectDistance] {
        TutorialManager* t = self.get();
        if (!t) return;
        ++t->step;
        if (CarTutorial* car = t->carTutorial.get()) {
            car->detectDrift = true;
            car->driftDetectDistance = detectDistance;
        }
    });
    GameAnalytics::Instance(gameObject().world()).LogEvent(event);
}

void TutorialManager::ReleaseTooEarly() {
    CarSlowSpeed();
    ShowTutorialText(KEEP_TOUCH);
    // The next hold adds the action again. If the old one stayed, WindowAction would run twice and
    // push the step from 2 to 4. The step picks which action to clear, so this comes before the
    // decrement.
    if (CarTutorial* car = carTutorial.get()) (step == 2 ? car->finishStepOneAction : car->finishStepFiveAction).clear();
    SetCarKinematic(true);
    if (PlayerMovement* car = carMove.get())
        if (auto* body = car->body()) body->setAngularVelocity(0);
    // Back to 1 or 5, where the next hold is accepted as a fresh start.
    --step;
}

void TutorialManager::DetectDriftPoint() {
    // Only the two waiting steps react; a sighting at step 8, after both bends, changes nothing.
    if (step != 0 && step != 4) return;
    CarCoaching::of(gameObject().world()).input = InputType::touch;
    CarSlowSpeed();
    ShowTutorialText(TOUCH_AND_HOLD);
    if (auto* block = screenBlock.get()) block->setActive(false);
    if (step == 4) continueTutorial = true;
    ++step;
}

void TutorialManager::CarSlowSpeed() {
    if (PlayerMovement* car = carMove.get()) car->SetSpeed(0.001f);
}

void TutorialManager::CarNormalSpeed() {
    if (PlayerMovement* car = carMove.get()) car->SetSpeed(1000);
}

void TutorialManager::ShowTutorialText(const char* text) {
    if (auto* label = tutorialText.get()) {
        label->text = text;
        label->gameObject().setActive(true);
    }
}

void TutorialManager::HideTutorialText() {
    if (auto* label = tutorialText.get()) label->gameObject().setActive(false);
}

void TutorialManager::SetCarKinematic(bool kinematic) {
    if (PlayerMovement* car = carMove.get())
        if (auto* body = car->body()) body->setKinematic(kinematic);
}

namespace {
engine::Routine waitThenRun(float time, std::function<void()> action) {
    // Both parameters are taken by value, so the suspended routine keeps its own copies after
    // DependAction has returned.
    co_await engine::Wait(time);
    if (action) action();
}
}  // namespace

void TutorialManager::DependAction(float time, std::function<void()> action) {
    startRoutine(waitThenRun(time, std::move(action)));
}

void TutorialManager::EndTutorial() {
    if (cameraFollow) cameraFollow->Hold();
    if (winPanel) winPanel->setActive(true);
    if (SoundManager* sound = SoundManager::of(gameObject().world())) sound->StopMusic();
}

void TutorialManager::LoadTutorialScene() {
    engine::World& world = gameObject().world();
    std::string name = world.activeSceneName();
    world.loadScene(name);
}

void TutorialManager::LoadHomeScene() { TransitionScene::Instance(gameObject().world()).ChangeScene("Menu"); }
