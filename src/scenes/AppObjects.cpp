#include "scenes/AppObjects.h"

#include <string>

#include "ads/GameAnalytics.h"
#include "ads/AdMediator.h"
#include "ads/AppEventsFront.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "frontend/TransitionScene.h"
#include "music/SoundManager.h"
#include "music/SwitchSoundToggle.h"
#include "scenes/EffectSounds.h"
#include "scenes/UiParts.h"

using engine::GameObject;

namespace scenes {

namespace {

engine::AudioSource& audioChild(engine::World& world, const std::string& name, engine::Transform& parent, bool loop,
                                float volume) {
    GameObject& go = world.createObject(name, &parent);
    auto& source = go.addComponent<engine::AudioSource>();
    source.setLoop(loop);
    source.setVolume(volume);
    return source;
}

// The menu music is authored clips; until their sound files exist they are silent clips of their
// intended lengths, so every play and stop still runs.
engine::AudioClipPtr silentClip(const std::string& name, float seconds) {
    return engine::AudioClip::makeSilent(name, seconds);
}

void buildMusicPlayer(engine::World& world, SwitchSoundToggle* toggle) {
    GameObject& go = world.createObject("SoundManager");
    auto& player = go.addComponent<SoundManager>();
    player._soundToggle = toggle;
    player.music = &audioChild(world, "Music", go.transform(), false, 1);
    player.musicBg = &audioChild(world, "MusicBg", go.transform(), false, 0.6f);
    player._buttonClick = &audioChild(world, "ButtonClick", go.transform(), false, 1);
    player._buttonClick->setClip(effectClip(world, "click", 0.06f));
    player.selectSound = &audioChild(world, "SelectSound", go.transform(), false, 1);
    player.selectSound->setClip(effectClip(world, "select", 0.15f));
    player.buyingSound = &audioChild(world, "BuyingSound", go.transform(), false, 1);
    player.buyingSound->setClip(effectClip(world, "buy", 0.45f));
    player.musicBgClips = {silentClip("menu1", 90), silentClip("menu2", 75)};
}

void buildTransition(engine::World& world) {
    engine::Canvas& canvas = ui_parts::canvasRoot(world, "TransitionScene", app_values::kTransitionSortingOrder);
    auto& transition = canvas.gameObject().addComponent<TransitionScene>();
    GameObject& overlay = ui_parts::fullScreen(world, "Overlay", canvas.transform());
    // Clear and not catching the pointer: a faded-out overlay must not swallow the menu's presses.
    transition.overlay = &ui_parts::picture(overlay, "", {0, 0, 0, 0});
}

}  // namespace

void addAppObjects(engine::World& world, SwitchSoundToggle* soundToggle) {
    world.createObject(AdMediator::kObjectName).addComponent<AdMediator>();
    world.createObject(AppEventsFront::kObjectName).addComponent<AppEventsFront>();
    world.createObject(GameAnalytics::kObjectName).addComponent<GameAnalytics>();
    buildTransition(world);
    buildMusicPlayer(world, soundToggle);
}

}  // namespace scenes
