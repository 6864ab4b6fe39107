/*
 * Builds the objects that live beside a scene's own: three front components on their named
 * objects, the fade overlay and the music player. addAppObjects is the entry; buildMusicPlayer
 * gives the SoundManager object one child audio source per sound and fills its fields with them,
 * taking its background clips from menuLoops, while buildTransition hangs a full-screen picture
 * under its own canvas.
 */
#include "scenes/AppObjects.h"

#include <string>
#include <vector>

#include "ads/GameAnalytics.h"
#include "ads/AdMediator.h"
#include "ads/AppEventsFront.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "frontend/TransitionScene.h"
#include "music/SongClips.h"
#include "music/SoundManager.h"
#include "music/SwitchSoundToggle.h"
#include "scenes/EffectSounds.h"
#include "scenes/UiParts.h"

using engine::GameObject;

namespace scenes {

namespace {

// Makes a named child under parent with its own audio source, so each sound has separate clip,
// loop and volume settings. The clip is left for the caller to set.
engine::AudioSource& audioChild(engine::World& world, const std::string& name, engine::Transform& parent, bool loop,
                                float volume) {
    GameObject& go = world.createObject(name, &parent);
    auto& source = go.addComponent<engine::AudioSource>();
    source.setLoop(loop);
    source.setVolume(volume);
    return source;
}

// The menu's loops, rendered by the build with the songs (tools/compose/recipes/menu*.txt). One
// that is missing is said once and left out; with none the menu is quiet.
std::vector<engine::AudioClipPtr> menuLoops(engine::World& world) {
    std::vector<engine::AudioClipPtr> clips;
    for (const char* name : {"Music/menu1", "Music/menu2", "Music/menu3"}) {
        // A clip that fails to load is skipped, so the list holds zero to three clips in this
        // order.
        if (auto clip = SongClips::of(world).load(name)) clips.push_back(std::move(clip));
        else engine::log::warning(std::string("menu music ") + name + " is not in the assets folder: the menu plays without it");
    }
    return clips;
}

void buildMusicPlayer(engine::World& world, SwitchSoundToggle* toggle) {
    GameObject& go = world.createObject("SoundManager");
    auto& player = go.addComponent<SoundManager>();
    // Null when the scene has no sound switch, the default of addAppObjects.
    player._soundToggle = toggle;
    player.music = &audioChild(world, "Music", go.transform(), false, 1);
    player.musicBg = &audioChild(world, "MusicBg", go.transform(), false, 0.6f);
    // Only the two music sources join the Music group; the interface sounds below are given no
    // group here.
    player.music->setGroup(engine::AudioGroup::Music);
    player.musicBg->setGroup(engine::AudioGroup::Music);
    player._buttonClick = &audioChild(world, "ButtonClick", go.transform(), false, 1);
    player._buttonClick->setClip(effectClip(world, "click", 0.06f));
    player.selectSound = &audioChild(world, "SelectSound", go.transform(), false, 1);
    player.selectSound->setClip(effectClip(world, "select", 0.15f));
    player.buyingSound = &audioChild(world, "BuyingSound", go.transform(), false, 1);
    player.buyingSound->setClip(effectClip(world, "buy", 0.45f));
    // musicBg gets no clip here; the player receives the list instead.
    player.musicBgClips = menuLoops(world);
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
