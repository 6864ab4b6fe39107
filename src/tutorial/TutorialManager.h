// The guided tutorial's controller. The level scene and the tutorial scene share the car and road
// behaviours and tell the two apart by whether a TutorialManager exists; this holds what those
// shared behaviours ask of it. The guided steps arrive with the tutorial scene.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

enum class InputType : int { touch = 0, drag = 1, endDrag = 2, none = 3 };

class CameraFollow;

class TutorialManager : public engine::Behaviour {
public:
    inline static engine::Ref<TutorialManager> instance;

    InputType inputType = InputType::touch;
    engine::Ref<CameraFollow> cameraFollow;
    engine::Ref<engine::GameObject> winPanel;

    // Freezes the camera, shows the win panel and stops the music.
    void EndTutorial();
    // Loads the active scene again by its name, at once and without a transition.
    void LoadTutorialScene();

    void onCreate() override;
    void onDestroy() override;
};
