// A home button's behaviour: back to the menu through the fading transition.
#pragma once
#include "engine/Behaviour.h"

class HomeButton : public engine::Behaviour {
public:
    void OnButtonHome();
};
