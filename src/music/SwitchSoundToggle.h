// The interface's sound on/off switch: shows its state and applies it through the music player.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Toggle.h"

class SwitchSoundToggle : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Toggle> _toggle;
    engine::Sprite s_isOnSound;
    engine::Sprite s_noSound;

    void SetToggleActive(bool isOn);
    void ToggleChange();

protected:
    void onCreate() override;
};
