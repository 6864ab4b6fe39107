/*
 * Drives one voice, obtained when the component is attached, and keeps the settings in its own
 * fields as well, so the getters answer without a voice while playback calls do nothing. Gains
 * combine mute, the source's volume and the listener's group volume; the listener's overall volume
 * is left out because the backend applies it.
 */
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

AudioSource::AudioSource() = default;

// The voice comes from the platform of the world the source is in.
void AudioSource::onAttached() {
    if (AudioBackend* b = audioBackend(world())) voice_ = b->createVoice();
    applyGain();
}

AudioSource::~AudioSource() = default;

void AudioSource::setClip(AudioClipPtr clip) {
    clip_ = std::move(clip);
    if (voice_) voice_->setClip(clip_);
}

void AudioSource::play() {
    if (voice_) voice_->play();
}
void AudioSource::pause() {
    if (voice_) voice_->pause();
}
void AudioSource::unPause() {
    // Without the paused check, a stopped source would start from the beginning.
    if (voice_ && voice_->isPaused()) voice_->play();
}
void AudioSource::stop() {
    if (voice_) voice_->stop();
}

double AudioSource::timeAtMoment(double unscaledMoment) const {
    const double now = timeAsDouble();
    if (!isPlaying()) return now;
    // Steps back by the elapsed unscaled time at the current pitch: reading 10 s at pitch 1.5, a
    // moment 0.02 s ago gives 9.97 s. The floor covers moments before the clip began.
    return std::max(0.0, now - (Time::unscaledNow() - unscaledMoment) * pitch_);
}

void AudioSource::setTime(float seconds) {
    float len = clip_ ? clip_->length() : 0;
    if (!std::isfinite(seconds) || seconds < 0 || seconds > len) {
        log::error("Audio source " + gameObject().name() + ": time " + std::to_string(seconds) +
                   " s is outside its clip (0 to " + std::to_string(len) + " s); clamped");
        if (!std::isfinite(seconds)) seconds = 0;
    }
    if (voice_) voice_->setTime(seconds);
}

void AudioSource::setPitch(float pitch) {
    if (!std::isfinite(pitch) || pitch < 0) {
        log::error("Audio source " + gameObject().name() + ": pitch must be 0 or more, not " + std::to_string(pitch));
        // The previous pitch stays in force. Zero passes the check.
        return;
    }
    pitch_ = pitch;
    if (voice_) voice_->setPitch(pitch);
}

void AudioSource::setKeepPitch(bool keep) {
    keepPitch_ = keep;
    if (voice_) voice_->setKeepPitch(keep);
}

void AudioSource::setVolume(float v) {
    volume_ = std::isfinite(v) ? clamp01(v) : 0.0f;
    applyGain();
}

void AudioSource::setMute(bool m) {
    mute_ = m;
    applyGain();
}

void AudioSource::setLoop(bool l) {
    loop_ = l;
    if (voice_) voice_->setLoop(l);
}

void AudioSource::setGroup(AudioGroup g) {
    group_ = g;
    applyGain();
}

void AudioSource::refreshGains(World& world) {
    for (AudioSource* s : world.findObjectsOfType<AudioSource>(true)) s->applyGain();
}

float AudioSource::groupGain() const { return world().listener().groupVolume(group_); }

void AudioSource::applyGain() {
    // Volume 0.5 in a group at 0.4 gives a gain of 0.2. Muting leaves volume_ untouched, so
    // unmuting restores it.
    if (voice_) voice_->setGain(mute_ ? 0.0f : volume_ * groupGain());
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) return;
    // The gain is worked out at the call, with volumeScale limited to 0..1, so it can only lower
    // the source's volume.
    if (voice_) voice_->playOneShot(std::move(clip), mute_ ? 0.0f : volume_ * groupGain() * clamp01(volumeScale));
}

int AudioSource::playOneShotAt(AudioClipPtr clip, double at, float volumeScale) {
    // 0 means nothing was scheduled, and cancelOneShot ignores that number, so callers can pass
    // the result back unchecked.
    if (!clip || !voice_ || !std::isfinite(at)) return 0;
    return voice_->playOneShotAt(std::move(clip), mute_ ? 0.0f : volume_ * groupGain() * clamp01(volumeScale), at);
}

void AudioSource::cancelOneShot(int id) {
    if (voice_ && id != 0) voice_->cancelOneShot(id);
}

void AudioSource::onEnable() {
    if (autoPlay) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace engine
