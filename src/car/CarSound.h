// The car's sounds: drift, crash, engine, star and speed-up.
#pragma once
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class CarSound : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> driftAudio;
    engine::Ref<engine::AudioSource> crashAudio;
    engine::Ref<engine::AudioSource> pickCoinAudio;
    engine::Ref<engine::AudioSource> engineSound;
    engine::Ref<engine::AudioSource> oneShotSound;
    // These two are clips rather than sources, so something else has to play them; oneShotSound is
    // the source declared here for single sounds.
    std::shared_ptr<engine::AudioClip> hitStarSound;
    std::shared_ptr<engine::AudioClip> speedUpSound;

    // PlayerMovement::OnTouchDrift calls this once per attachment, before the swing starts, and
    // skips it when the car has no CarSound.
    void PlayDriftSound();
    void StopDriftSound();
    void PlayCrashSound();
    void StopCrashSound();
    void PlayPickCoinSound();
    void StopPickCoinSound();
    void StopEngineSound();
    void PlayHitStarSound();
    void PlaySpeedUpSound();
};
