/*
 * Starts and stops the car's sounds, skipping a source or clip that is not set. Drift, crash, coin
 * and engine sounds each use their own source, while the star and speed-up clips share one.
 */
#include "car/CarSound.h"

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "music/FadeOut.h"

void CarSound::PlayDriftSound() {
    if (!driftAudio) return;
    driftAudio->setMute(false);
    driftAudio->play();
}

void CarSound::StopDriftSound() {
    if (driftAudio) driftAudio->stop();
}

void CarSound::PlayCrashSound() {
    if (!crashAudio) return;
    crashAudio->setMute(false);
    // The drift sound ends before the crash starts; the engine sound is not touched here, so the
    // caller stops it separately.
    StopDriftSound();
    crashAudio->play();
    FadeOut(*crashAudio, 1.0f);
}

void CarSound::StopCrashSound() {
    if (crashAudio) crashAudio->stop();
}

void CarSound::PlayPickCoinSound() {
    if (!pickCoinAudio) return;
    pickCoinAudio->setMute(false);
    pickCoinAudio->play();
}

void CarSound::StopPickCoinSound() {
    if (pickCoinAudio) pickCoinAudio->stop();
}

void CarSound::StopEngineSound() {
    if (engineSound) engineSound->stop();
}

void CarSound::PlayHitStarSound() {
    if (oneShotSound && hitStarSound) oneShotSound->playOneShot(hitStarSound);
}

void CarSound::PlaySpeedUpSound() {
    if (oneShotSound && speedUpSound) oneShotSound->playOneShot(speedUpSound);
}

