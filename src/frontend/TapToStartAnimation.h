// The tap-to-start prompt breathes: its label's scale runs from full to 90% and back once a
// second, for as long as the scene lives.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"

class TapToStartAnimation : public engine::Behaviour {
public:
    engine::Ref<engine::ui::TextLabel> _text;

    void TapToStartScale(engine::Vector2 value);

    void onStart() override;
};
