// The audio backend without a sound device: nothing is heard, but every voice keeps an exact
// clock. While playing, the position advances by real (unscaled) time x pitch, measured at the
// moment being simulated, so it moves continuously through a frame's physics steps; it stops at
// the clip's end (position back to 0) unless looping, where it wraps. A start latency (setting
// `audio.sim.startLatencyMs`, 0 by default) makes each play hold its position that long first, as a
// sound device takes a moment to start a sound again.
#pragma once
#include <vector>

#include "engine/AudioBackend.h"

namespace engine::headless {

class HeadlessVoice : public AudioVoice {
public:
    explicit HeadlessVoice(double startLatency = 0) : startLatency_(startLatency) {}
    void setClip(AudioClipPtr clip) override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    bool isPaused() const override { return paused_; }
    double time() const override;
    void setTime(double seconds) override;
    void setPitch(float pitch) override;
    void setGain(float gain) override { gain_ = gain; }
    void setLoop(bool loop) override;
    void playOneShot(AudioClipPtr clip, float gain) override;
    int oneShotsPlaying() const override;
    int playOneShotAt(AudioClipPtr clip, float gain, double at) override;
    void cancelOneShot(int id) override;

    float gain() const { return gain_; }
    int oneShotsStarted() const { return oneShotsStarted_; }
    // The clip times of every one-shot of playOneShotAt not cancelled (nor dropped by a pause,
    // stop or seek) before it sounded, in the order asked; one asked for a passed moment counts
    // with the time it was played at.
    std::vector<double> timedOneShots() const;

private:
    // Brings the clock to now: ends or wraps it at the clip's end.
    void settle() const;
    static double now();

    AudioClipPtr clip_;
    mutable bool playing_ = false;
    bool paused_ = false;
    mutable double anchorPos_ = 0;   // clip position at anchorReal_
    mutable double anchorReal_ = 0;  // real time of the anchor
    double startLatency_ = 0;
    mutable bool starting_ = false;  // played, the start latency not yet over (anchorReal_ is its end)
    float pitch_ = 1;
    float gain_ = 1;
    bool loop_ = false;
    std::vector<double> oneShotEnds_;  // real time each one-shot ends
    int oneShotsStarted_ = 0;
    struct Scheduled {
        int id;
        double at, length;  // clip time it starts at; its length in clip time
    };
    void dropPending();
    // Dropped once the clock is past their end, or cancelled; all by a pause, stop or seek.
    mutable std::vector<Scheduled> scheduled_;
    int nextId_ = 0;
    struct Asked {
        int id;
        double at;
        bool cancelled = false;
        bool sounded = false;  // the clock got to it
    };
    mutable std::vector<Asked> asked_;
};

class HeadlessAudio : public AudioBackend {
public:
    // Each voice takes the start latency the settings give when it is made.
    std::unique_ptr<AudioVoice> createVoice() override;
    void setListenerGain(float gain) override { listenerGain_ = gain; }
    const char* name() const override { return "headless"; }
    float listenerGain() const { return listenerGain_; }

private:
    float listenerGain_ = 1;
};

}  // namespace engine::headless
