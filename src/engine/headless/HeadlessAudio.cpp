/*
 * Works out a voice's position on demand instead of ticking it. The base is an anchor: a clip
 * position and the real time it was taken at. settle() moves the anchor to now, and changes of
 * pitch, loop or time call it first, so time already passed keeps the old settings.
 */
#include "engine/headless/HeadlessAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace engine::headless {

double HeadlessVoice::now() { return Time::unscaledNow(); }

void HeadlessVoice::setClip(AudioClipPtr clip) {
    stop();
    clip_ = std::move(clip);
}

void HeadlessVoice::settle() const {
    if (!playing_ || paused_) return;
    double t = now();
    // From anchor 1.5 at pitch 2, two seconds later gives 5.5; on a 5 s clip a looping voice wraps
    // to 0.5, another stops at 0.
    double pos = anchorPos_ + (t - anchorReal_) * pitch_;
    double len = clip_ ? clip_->length() : 0;
    if (pos >= len) {
        if (loop_ && len > 0) {
            pos = std::fmod(pos, len);
        } else {
            playing_ = false;
            pos = 0;
        }
    }
    anchorPos_ = pos;
    anchorReal_ = t;
}

void HeadlessVoice::play() {
    if (!clip_) return;
    settle();
    if (playing_ && !paused_) return;
    // setTime() can leave a stopped voice at the clip's end; it starts over from 0.
    if (!playing_ && anchorPos_ >= clip_->length()) anchorPos_ = 0;
    playing_ = true;
    paused_ = false;
    anchorReal_ = now();
}

void HeadlessVoice::pause() {
    settle();
    if (playing_) paused_ = true;
}

void HeadlessVoice::stop() {
    playing_ = false;
    paused_ = false;
    anchorPos_ = 0;
    anchorReal_ = now();
}

bool HeadlessVoice::isPlaying() const {
    settle();
    return playing_ && !paused_;
}

double HeadlessVoice::time() const {
    settle();
    return anchorPos_;
}

void HeadlessVoice::setTime(double seconds) {
    settle();
    double len = clip_ ? clip_->length() : 0;
    anchorPos_ = std::clamp(seconds, 0.0, len);
    anchorReal_ = now();
}

void HeadlessVoice::setPitch(float pitch) {
    settle();
    pitch_ = pitch;
}

void HeadlessVoice::setLoop(bool loop) {
    settle();
    loop_ = loop;
}

void HeadlessVoice::playOneShot(AudioClipPtr clip, float gain) {
    if (!clip) return;
    ++oneShotsStarted_;
    double t = now();
    std::erase_if(oneShotEnds_, [t](double e) { return e <= t; });
    // The end is fixed at the pitch of the start; the floor avoids dividing by zero.
    oneShotEnds_.push_back(now() + clip->length() / std::max(pitch_, 1e-3f));
}

int HeadlessVoice::oneShotsPlaying() const {
    double t = now();
    return static_cast<int>(std::count_if(oneShotEnds_.begin(), oneShotEnds_.end(), [t](double e) { return e > t; }));
}

}  // namespace engine::headless
