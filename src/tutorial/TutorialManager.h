// The guided tutorial's controller: it holds the step counter (0 to 8) through two bends. Near a
// bend it nearly stops the car and asks for a hold; while held the car swings at normal speed;
// when the heading points along the exit it nearly stops the car again and asks for the release,
// which sends the car out of the bend. Letting go early freezes the car and asks to keep touching.
//
// The level scene and the tutorial scene share the car and road behaviours and tell the two apart
// by whether a TutorialManager coaches the car (the world's CarCoaching) and serves its world.
#pragma once
#include <functional>

#include "car/CarCoaching.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"


namespace engine {
class World;
}  // namespace engine

class CameraFollow;
class CarTutorial;
class PlayerMovement;

class TutorialManager : public engine::Behaviour {
public:
    // The serving one of `world` (the class's `instance`), or none.
    static TutorialManager* of(const engine::World& world);

    static constexpr const char* TOUCH_AND_HOLD = "Touch and hold!!";
    static constexpr const char* KEEP_TOUCH = "Keep Touch!!";
    static constexpr const char* RELEASE_TOUCH = "Release Touch";

    // Bound in the scene.
    engine::Ref<engine::GameObject> tapToStartObj;
    engine::Ref<PlayerMovement> carMove;
    engine::Ref<engine::ui::TextLabel> tutorialText;
    engine::Ref<CameraFollow> cameraFollow;
    engine::Ref<engine::GameObject> winPanel;
    engine::Ref<engine::GameObject> screenBlock;

    // State.
    engine::Ref<CarTutorial> carTutorial;
    // The one input the tutorial lets the car act on now (the world's CarCoaching).
    InputType inputType() const;
    int step = 0;
    bool firstTouched = false;
    bool continueTutorial = true;

    void DetectDriftPoint();
    void CarSlowSpeed();
    void CarNormalSpeed();
    void ShowTutorialText(const char* text);
    void DependAction(float time, std::function<void()> action);
    // Freezes the camera, shows the win panel and stops the music.
    void EndTutorial();
    // Loads the active scene again by its name, at once and without a transition.
    void LoadTutorialScene();
    void LoadHomeScene();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void HideTutorialText();
    void HoldAction();
    void WindowAction();
    void ReleaseAfterBend(engine::Vector2 direction, float detectDistance, const char* event);
    void ReleaseTooEarly();
    void SetCarKinematic(bool kinematic);
};
