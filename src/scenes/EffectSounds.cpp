#include "scenes/EffectSounds.h"

#include "music/SongClips.h"
#include "run/GameManager.h"
#include "track/RoadBuilder.h"

namespace scenes {

engine::AudioClipPtr effectClip(engine::World& world, const std::string& name, float fallbackSeconds) {
    if (auto clip = SongClips::of(world).load("Sounds/" + name)) return clip;
    return engine::AudioClip::makeSilent(name, fallbackSeconds);
}

void ResultJingle::onEnable() {
    GameManager* gm = GameManager::of(gameObject().world());
    if (!gm || !gm->endGame()) return;  // the panel opens only at a run's end
    // Won: every star of the level taken (the run's end then comes at the finish or a later crash).
    RoadBuilder* road = RoadBuilder::of(gameObject().world());
    bool wonRun = gm->finishedLevel() || gm->score().starsGet() >= (road ? road->starsDefault : 3);
    engine::AudioSource* jingle = wonRun ? won.get() : lost.get();
    if (jingle) jingle->play();
}

void FadeInSound::onUpdate() {
    auto* l = label.get();
    if (!l) return;
    bool shown = l->color.a > 0;
    if (shown && !shown_)
        if (auto* s = sound.get()) s->play();
    shown_ = shown;
}

}  // namespace scenes
