#include "run/ResumeCountIn.h"

#include <algorithm>
#include <cmath>

ResumeCountIn::Step ResumeCountIn::Begin(double beatSeconds, double toNextBeat) {
    beat_ = beatSeconds;
    toNext_ = std::clamp(toNextBeat, 0.0, beatSeconds);
    elapsed_ = 0;
    counting_ = true;
    resumed_ = false;
    shown_ = kBeats;
    Step step;
    step.click = kBeats;
    return step;
}

ResumeCountIn::Step ResumeCountIn::Advance(double seconds) {
    Step step;
    if (!counting_) return step;
    elapsed_ += std::max(0.0, seconds);
    // Every number whose beat has come (a long frame may pass more than one).
    while (shown_ > 1 && elapsed_ >= (kBeats - shown_ + 1) * beat_ - 1e-9) {
        --shown_;
        step.click = shown_;
    }
    if (!resumed_ && elapsed_ >= resumeAt() - 1e-9) {
        resumed_ = true;
        step.resume = true;
    }
    if (elapsed_ >= kBeats * beat_ - 1e-9) {
        counting_ = false;
        step.over = true;
    }
    return step;
}

void ResumeCountIn::BeatAt(double songTime, double previous, double next, double pitch, double& beatSeconds,
                           double& toNextBeat) {
    const double p = pitch > 1e-3 ? pitch : 1.0;
    double beat = previous >= 0 && next > previous ? (next - previous) / p : 0.5;
    while (beat > kLongestBeat) beat /= 2;
    while (beat < kShortestBeat) beat *= 2;
    double toNext = next >= songTime ? (next - songTime) / p : beat;
    // A next beat further than a beat away (the beat was halved): the nearer one on its grid.
    if (toNext > beat) toNext = std::fmod(toNext, beat);
    beatSeconds = beat;
    toNextBeat = toNext;
}
