// The game's sound effects as the scenes author them: each clip is the build's synthesised
// assets/Sounds/<name> file, or, where the build's assets are not in use (a test on the source
// tree), a silent clip of the same length so every play and stop still runs. Also two small
// authored cues for sounds no game rule plays: a jingle when the result panel opens (won or not)
// and a chime when a label fades in (the checkpoint notice).
#pragma once
#include <string>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"
#include "engine/World.h"

namespace scenes {

engine::AudioClipPtr effectClip(engine::World& world, const std::string& name, float fallbackSeconds);

// On the result panel: plays `won` when it opens on a run that took all the level's stars (or
// reached the finish), `lost` otherwise.
class ResultJingle : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> won, lost;
    void onEnable() override;
};

// Plays `sound` each time `label` turns from invisible to visible.
class FadeInSound : public engine::Behaviour {
public:
    engine::Ref<engine::ui::TextLabel> label;
    engine::Ref<engine::AudioSource> sound;
    void onUpdate() override;

private:
    bool shown_ = false;
};

}  // namespace scenes
