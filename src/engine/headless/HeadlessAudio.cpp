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
    if (!playing_ && anchorPos_ >= clip_->length()) anchorPos_ = 0;
    playing_ = true;
    paused_ = false;
    anchorReal_ = now();
}

void HeadlessVoice::pause() {
    settle();
    if (playing_) paused_ = true;
    scheduled_.clear();
}

void HeadlessVoice::stop() {
    scheduled_.clear();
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
    scheduled_.clear();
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
    oneShotEnds_.push_back(now() + clip->length() / std::max(pitch_, 1e-3f));
}

int HeadlessVoice::oneShotsPlaying() const {
    double t = now();
    int n = static_cast<int>(std::count_if(oneShotEnds_.begin(), oneShotEnds_.end(), [t](double e) { return e > t; }));
    double pos = time();
    bool running = playing_ && !paused_;
    std::erase_if(scheduled_, [&](const Scheduled& s) { return !running || pos >= s.at + s.length; });
    return n + static_cast<int>(std::count_if(scheduled_.begin(), scheduled_.end(),
                                              [pos](const Scheduled& s) { return pos >= s.at; }));
}

int HeadlessVoice::playOneShotAt(AudioClipPtr clip, float gain, double at) {
    if (!clip) return 0;
    settle();
    if (!playing_ || paused_ || at <= anchorPos_) {
        playOneShot(std::move(clip), gain);
        return 0;
    }
    scheduled_.push_back(Scheduled{++nextId_, at, clip->length()});
    return nextId_;
}

void HeadlessVoice::cancelOneShot(int id) {
    double pos = time();
    std::erase_if(scheduled_, [&](const Scheduled& s) { return s.id == id && pos < s.at; });
}

}  // namespace engine::headless
