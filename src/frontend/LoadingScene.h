// The loading screen's controller: a highlight runs over the loading dots, and at its third wrap
// the first scene is loaded asynchronously: the menu, or the level scene on a device that has
// never opened it.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

class LoadingScene : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> dots;
    float bigSize = 2;
    float dotIndex = 0;
    int dotPlayTime = 0;
    bool isLoading = false;

    void onUpdate() override;
    engine::Routine LoadMapScene();
};
