// The sound switch. The music player does the muting; the switch only shows and forwards.
#include "music/SwitchSoundToggle.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "music/SoundManager.h"

void SwitchSoundToggle::onCreate() {
    if (auto* t = _toggle.get()) {
        engine::Ref<SwitchSoundToggle> self(this);
        // The handler goes through a Ref, so a change that arrives after this switch is gone does
        // nothing.
        t->onValueChanged += [self](bool) {
            if (auto* s = self.get()) s->ToggleChange();
        };
    }
}

void SwitchSoundToggle::SetToggleActive(bool isOn) {
    if (auto* t = _toggle.get()) t->setIsOn(isOn);
    // Called directly too, so picture and muting are applied even if setIsOn raises no event; a
    // second run gives the same result.
    ToggleChange();
}

void SwitchSoundToggle::ToggleChange() {
    auto* t = _toggle.get();
    if (!t) return;
    auto* player = SoundManager::of(gameObject().world());
    if (auto* image = t->gameObject().getComponent<engine::ui::Image>()) {
        image->sprite = t->isOn() ? s_isOnSound : s_noSound;
    }
    if (!player) return;
    if (t->isOn())
        player->UnMute();
    else
        player->Mute();
}
