// Offset calibration: plays a click track (120 beats a minute) and takes the player's taps on the
// clicks (the primary pointer: a touch, a click or the space bar). Each tap's error is the song
// time of the tap less the nearest click; once `tapsWanted` taps are in, the first
// `tapsDiscarded` are dropped (the player finding the beat) and the median of the rest, added to
// the offset the sound device already takes off, is the new setting audio.offsetMs. It is applied
// to the sound device at once, written to the settings file, and handed to `finished`; taps that
// spread over more than 40 ms (interquartile range) are refused instead, and nothing changes.
// A scene (the menu's Calibrate button, the calibrate command) adds it with an audio source.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

class OffsetCalibration : public engine::Behaviour {
public:
    struct Result {
        double offsetMs = 0;  // the new audio.offsetMs
        double spreadMs = 0;  // interquartile range of the kept tap errors
        int taps = 0;         // taps kept
        // The kept taps spread over more than kLargestSpreadMs: they were not on the clicks, so
        // nothing is applied or stored (offsetMs is the offset kept) and the player tries again.
        bool refused = false;
    };
    static constexpr double kLargestSpreadMs = 40;

    engine::Ref<engine::AudioSource> clicks;  // plays the click track
    int tapsWanted = 16;
    int tapsDiscarded = 4;
    double bpm = 120;
    bool storeSetting = true;  // write audio.offsetMs to the settings file when done
    std::function<void(const Result&)> finished;

    // Starts the click track from its first click and forgets earlier taps.
    void Begin();
    void Cancel();
    bool running() const { return running_; }
    int tapsTaken() const { return static_cast<int>(errorsMs_.size()); }
    const std::optional<Result>& result() const { return result_; }
    // A tap at the click track's current time (the pointer does this; a terminal can too).
    void Tap();

    void onUpdate() override;

    // The result of tap errors (ms, in tap order) with the first `discard` dropped, on top of the
    // offset already applied.
    static Result Evaluate(const std::vector<double>& errorsMs, int discard, double appliedOffsetMs);
    // One bar of four clicks at `bpm`, looped while calibrating; the first click is accented.
    static engine::AudioClipPtr MakeClickTrack(double bpm);

private:
    void finish();

    bool running_ = false;
    std::vector<double> errorsMs_;
    std::optional<Result> result_;
};
