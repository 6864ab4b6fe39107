/*
 * Simulates playback by arithmetic on the unscaled clock. A voice's position is an anchor, a clip
 * position paired with the real time it held at, and settle() moves that anchor to the present.
 * Changes to pitch, loop or state settle first, so time already elapsed counts under the old
 * values. Timed one-shots are kept twice: scheduled_ serves the count of those sounding now,
 * asked_ the record that timedOneShots() reports.
 */
#include "engine/headless/HeadlessAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Settings.h"
#include "engine/Time.h"

namespace engine::headless {

double HeadlessVoice::now() { return Time::unscaledNow(); }

std::unique_ptr<AudioVoice> HeadlessAudio::createVoice() {
    return std::make_unique<HeadlessVoice>(Settings::get().getNumber("audio.sim.startLatencyMs") / 1e3);
}

void HeadlessVoice::setClip(AudioClipPtr clip) {
    // Runs while the old clip is still set, because settling needs its length.
    stop();
    clip_ = std::move(clip);
}

void HeadlessVoice::settle() const {
    if (!playing_ || paused_) return;
    double t = now();
    if (starting_) {
        if (t < anchorReal_) return;  // the device has not started it yet
        starting_ = false;
    }
    // From position 2 at pitch 1.5, 4 s later pos is 8: a looping 5 s clip wraps to 3, another
    // ends and returns to 0.
    double pos = anchorPos_ + (t - anchorReal_) * pitch_;
    // Compared before pos wraps or resets, so a one-shot near the clip's end still counts as
    // sounded.
    for (Asked& a : asked_)
        if (!a.cancelled && a.at <= pos) a.sounded = true;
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
    // A clip that has run out must be seen as stopped here, or the check below would return
    // without restarting it.
    settle();
    if (playing_ && !paused_) return;
    if (!playing_ && anchorPos_ >= clip_->length()) anchorPos_ = 0;
    playing_ = true;
    paused_ = false;
    // With a latency the anchor lies in the future, and settle() holds the position until then.
    anchorReal_ = now() + startLatency_;
    starting_ = startLatency_ > 0;
}

void HeadlessVoice::pause() {
    settle();
    if (playing_) paused_ = true;
    dropPending();
}

void HeadlessVoice::stop() {
    settle();
    dropPending();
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
    dropPending();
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
    // The end is fixed at the pitch of this moment; the floor keeps the division finite at pitch
    // 0.
    oneShotEnds_.push_back(now() + clip->length() / std::max(pitch_, 1e-3f));
}

int HeadlessVoice::oneShotsPlaying() const {
    double t = now();
    int n = static_cast<int>(std::count_if(oneShotEnds_.begin(), oneShotEnds_.end(), [t](double e) { return e > t; }));
    // time() settles, so it must come before playing_ is read.
    double pos = time();
    bool running = playing_ && !paused_;
    std::erase_if(scheduled_, [&](const Scheduled& s) { return !running || pos >= s.at + s.length; });
    return n + static_cast<int>(std::count_if(scheduled_.begin(), scheduled_.end(),
                                              [pos](const Scheduled& s) { return pos >= s.at; }));
}

int HeadlessVoice::playOneShotAt(AudioClipPtr clip, float gain, double at) {
    if (!clip) return 0;
    settle();
    // Played at once under id 0, which scheduled one-shots never get as their ids start at 1.
    if (!playing_ || paused_ || at <= anchorPos_) {
        asked_.push_back(Asked{0, anchorPos_, false, true});
        playOneShot(std::move(clip), gain);
        return 0;
    }
    scheduled_.push_back(Scheduled{++nextId_, at, clip->length()});
    asked_.push_back(Asked{nextId_, at});
    return nextId_;
}

void HeadlessVoice::cancelOneShot(int id) {
    double pos = time();
    std::erase_if(scheduled_, [&](const Scheduled& s) { return s.id == id && pos < s.at; });
    for (Asked& a : asked_)
        if (a.id == id && !a.sounded) a.cancelled = true;
}

void HeadlessVoice::dropPending() {
    // (Called settled: what the clock got to has sounded.)
    for (Asked& a : asked_)
        if (!a.sounded) a.cancelled = true;
    scheduled_.clear();
}

std::vector<double> HeadlessVoice::timedOneShots() const {
    std::vector<double> out;
    for (const Asked& a : asked_)
        if (!a.cancelled) out.push_back(a.at);
    return out;
}

}  // namespace engine::headless
