// Pauses the run when the game loses the player's attention (the window loses focus, a phone
// sends the app to the background): the run controller's own pause, so the pause panel shows and
// the music stops, and the player resumes with its button. A run that has ended or is already
// paused is left alone.
#pragma once
#include "engine/Behaviour.h"

class PauseOnFocusLoss : public engine::Behaviour {
public:
    void onCreate() override;
};
