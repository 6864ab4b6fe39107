// A glow that fades in and out for ever: every timeChange seconds its image's colour turns from
// clear to white or back, through a colour tween that calls ChangeColor by name on each step.
#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class HighlightAnimation : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Image> _image;
    float timeChange = 0.5f;
    bool isWhite = false;

    void ColorAnimation();
    void ColorTween(engine::Color from, engine::Color to, const std::string& className, const std::string& classComplete);
    void ChangeColor(engine::Color value);

    void onCreate() override;
    void onStart() override;
};
